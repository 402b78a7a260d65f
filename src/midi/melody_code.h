#pragma once
// A melody as a short text code a player can send, type or scan: "TF1-" and groups of four
// characters of Crockford base32 (no I, L, O, U; case and dashes do not matter when read back).
// Version 1 carries the length and three bits a note (rest, Do ... Si), with a CRC-16 over
// the version and the data, so a typo is caught rather than read as another melody.
#include <stdexcept>
#include <string>
#include <vector>

namespace tf::midi {

struct CodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr int kMaxCodeNotes = 256;

// Throws CodeError for an empty melody, one longer than kMaxCodeNotes, or a value other than
// the rest and the seven notes.
std::string melodyCode(const std::vector<int>& melody);

// Throws CodeError with a sentence a player can act on.
std::vector<int> melodyFromCode(const std::string& code);

}  // namespace tf::midi
