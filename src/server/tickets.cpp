/*
 * Makes random tickets and the hashes they are looked up and checked by. randomHex draws bytes
 * from the OS and spells them as hex; hashTicket turns a ticket string into the two values the
 * store keeps, and sameSecret compares such strings. Nothing here holds state.
 */
#include "tickets.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace tf::server {
namespace {

std::string hex(const unsigned char* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out(n * 2, '0');
    for (size_t i = 0; i < n; ++i) {
        // High nibble first, so the byte 0x3A becomes "3a".
        out[2 * i] = digits[p[i] >> 4];
        out[2 * i + 1] = digits[p[i] & 15];
    }
    return out;
}

}  // namespace

std::string randomHex(size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    size_t got = 0;
    while (got < bytes) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // asks for the rest until the buffer is full.
        ssize_t n = getrandom(buf.data() + got, bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("no random bytes from the OS");
        }
        got += static_cast<size_t>(n);
    }
    return hex(buf.data(), bytes);
}

TicketHash hashTicket(const std::string& ticket) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(ticket.data()), ticket.size(), digest);
    std::string full = hex(digest, sizeof digest);
    // The verifier still contains the selector's digits as its first half.
    return {full.substr(0, 32), full};
}

bool sameSecret(const std::string& a, const std::string& b) {
    // The sizes must match first, since CRYPTO_memcmp reads a.size() bytes from both.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool looksLikeTicket(const std::string& t) {
    if (t.size() != 64) return false;
    for (char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace tf::server
