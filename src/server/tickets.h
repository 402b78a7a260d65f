#pragma once
// Session tickets: 256 random bits from the OS, handed to the player once. The store keeps only
// their SHA-256: the first half (the selector) finds the session, the whole hash (the verifier)
// is compared in constant time, so neither a stolen store nor a timing probe yields a ticket.
#include <string>

namespace tf::server {

std::string randomHex(size_t bytes);  // getrandom(2); throws if the OS has no entropy to give

struct TicketHash {
    std::string selector;  // 32 hex digits
    std::string verifier;  // 64 hex digits
};
TicketHash hashTicket(const std::string& ticket);
bool sameSecret(const std::string& a, const std::string& b);  // constant time in the content
bool looksLikeTicket(const std::string& ticket);              // 64 lowercase hex digits

}  // namespace tf::server
