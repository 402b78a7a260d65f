/*
 * Turns a melody into a text code and back, through the same byte layout both ways: one byte for
 * the length, three bits a note padded with zeros to a whole byte, then two checksum bytes, high
 * byte first. Encoding packs notes into bytes and regroups the bytes into five-bit digits;
 * decoding undoes the digits first and looks at the notes only once the checksum and the length
 * agree. The value table, the alphabet and the checksum are shared, so a change to one of them
 * changes both directions.
 */
#include "midi/melody_code.h"

#include <array>
#include <cctype>
#include <cstdint>

namespace tf::midi {
namespace {

constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
// A note's three bits are its index here. Reordering the table would make existing codes read as
// other melodies, with the checksum still passing.
constexpr std::array<int, 8> kValues = {0, 1, 3, 5, 6, 8, 10, 12};
constexpr char kVersion = '1';

std::uint16_t crc16(const std::vector<std::uint8_t>& bytes) {  // CCITT, initial 0xFFFF
    std::uint16_t crc = 0xFFFF;
    auto feed = [&](std::uint8_t b) {
        crc ^= std::uint16_t(b << 8);
        for (int i = 0; i < 8; ++i) crc = std::uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    };
    feed(std::uint8_t(kVersion));
    for (auto b : bytes) feed(b);
    return crc;
}

int digitOf(char c) {
    c = char(std::toupper(static_cast<unsigned char>(c)));
    if (c == 'O') c = '0';
    if (c == 'I' || c == 'L') c = '1';
    for (int i = 0; i < 32; ++i)
        if (kAlphabet[i] == c) return i;
    return -1;
}

}  // namespace

std::string melodyCode(const std::vector<int>& melody) {
    if (melody.empty()) throw CodeError("The melody is empty");
    if (int(melody.size()) > kMaxCodeNotes)
        throw CodeError("A code carries at most " + std::to_string(kMaxCodeNotes) + " notes");
    // Storing the length less one lets 1 to 256 fit a byte; the empty melody, refused above, would
    // wrap to 255.
    std::vector<std::uint8_t> bytes = {std::uint8_t(melody.size() - 1)};
    int bits = 0, acc = 0;
    for (int v : melody) {
        int index = -1;
        for (int i = 0; i < 8; ++i)
            if (kValues[std::size_t(i)] == v) index = i;
        if (index < 0)
            throw CodeError("The melody holds the value " + std::to_string(v) +
                            ", which a code cannot carry");
        // The values 1, 3, 5 have indexes 1, 2, 3, so the bits are 001 010 011: the byte 0x29 goes
        // out and a single 1 is left, which the padding below turns into 0x80.
        acc = acc << 3 | index;
        bits += 3;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(std::uint8_t(acc >> bits));
            acc &= (1 << bits) - 1;
        }
    }
    if (bits > 0) bytes.push_back(std::uint8_t(acc << (8 - bits)));
    const std::uint16_t crc = crc16(bytes);
    bytes.push_back(std::uint8_t(crc >> 8));
    bytes.push_back(std::uint8_t(crc));

    std::string digits;
    bits = acc = 0;
    for (auto b : bytes) {
        acc = acc << 8 | b;
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            digits.push_back(kAlphabet[(acc >> bits) & 31]);
        }
        // Dropping the bits already written keeps the accumulator small however long the melody
        // is.
        acc &= (1 << bits) - 1;
    }
    if (bits > 0) digits.push_back(kAlphabet[(acc << (5 - bits)) & 31]);
    std::string out = std::string("TF") + kVersion;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i % 4 == 0) out.push_back('-');
        out.push_back(digits[i]);
    }
    return out;
}

std::vector<int> melodyFromCode(const std::string& code) {
    std::string s;
    for (char c : code)
        if (!std::isspace(static_cast<unsigned char>(c)) && c != '-')
            s.push_back(char(std::toupper(static_cast<unsigned char>(c))));
    if (s.empty()) throw CodeError("Type or paste a melody code first");
    if (s.size() < 3 || s[0] != 'T' || s[1] != 'F' || !std::isdigit(static_cast<unsigned char>(s[2])))
        throw CodeError("This is not a melody code: a code starts with TF1-");
    if (s[2] != kVersion)
        throw CodeError(std::string("This code was made by a newer Tilefall (version ") + s[2] + ")");
    std::vector<std::uint8_t> bytes;
    int bits = 0, acc = 0;
    for (std::size_t i = 3; i < s.size(); ++i) {
        const int d = digitOf(s[i]);
        if (d < 0) throw CodeError(std::string("The code holds '") + s[i] + "', which no code has");
        acc = acc << 5 | d;
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(std::uint8_t(acc >> bits));
            // Bits left after the last whole byte are dropped; in a code made by melodyCode they
            // are the zeros that filled its last digit.
            acc &= (1 << bits) - 1;
        }
    }
    const char* damaged = "The code is damaged: check it for a typo";
    // The shortest code has a length byte, one byte of notes and two checksum bytes.
    if (bytes.size() < 4) throw CodeError(damaged);
    const std::uint16_t stored = std::uint16_t(bytes[bytes.size() - 2] << 8 | bytes.back());
    bytes.resize(bytes.size() - 2);
    if (crc16(bytes) != stored) throw CodeError(damaged);
    const std::size_t count = std::size_t(bytes[0]) + 1;
    // The data must be exactly as long as the count needs, such as two bytes for three notes, so
    // bitAt below cannot read past the end.
    if ((bytes.size() - 1) * 8 < count * 3 || (bytes.size() - 1) != (count * 3 + 7) / 8)
        throw CodeError(damaged);
    std::vector<int> out;
    // Bit 0 is the top bit of the first byte after the length, matching the order of packing.
    auto bitAt = [&](std::size_t k) { return (bytes[1 + k / 8] >> (7 - k % 8)) & 1; };
    for (std::size_t i = 0; i < count; ++i) {
        const int index = bitAt(3 * i) << 2 | bitAt(3 * i + 1) << 1 | bitAt(3 * i + 2);
        out.push_back(kValues[std::size_t(index)]);
    }
    return out;
}

}  // namespace tf::midi
