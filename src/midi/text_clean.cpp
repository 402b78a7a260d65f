/*
 * Walks the raw bytes one sequence at a time, turning each into a piece of valid UTF-8 or into
 * nothing, and appends the pieces until the next would pass the byte limit. Whitespace is not
 * written when met but held as a flag.
 */
#include "midi/text_clean.h"

namespace tf::midi {
namespace {

// Length of the UTF-8 sequence starting at `i`, or 0 if it is not valid UTF-8.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    const auto c = std::uint8_t(s[i]);
    // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so 2 bytes.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((std::uint8_t(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

}  // namespace

std::string cleanTitle(std::string_view raw) {
    std::string out;
    bool space = false;
    for (std::size_t i = 0; i < raw.size();) {
        std::size_t n = utf8Length(raw, i);
        std::string piece;
        if (n == 0) {  // a Latin-1 byte, as older tools wrote names
            const auto c = std::uint8_t(raw[i]);
            n = 1;
            // 0xE9 becomes 0xC3 0xA9; 0x80 to 0x9F are control codes in Latin-1 and leave the
            // piece empty.
            if (c >= 0xA0) {
                piece.push_back(char(0xC0 | (c >> 6)));
                piece.push_back(char(0x80 | (c & 0x3F)));
            }
        } else if (n == 1) {
            const char c = raw[i];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '_') {
                // Leading blanks set nothing, and trailing ones are never flushed.
                space = !out.empty();
            } else if (std::uint8_t(c) >= 0x20 && c != 0x7F) {
                piece = std::string(1, c);
            }
        } else {
            piece = std::string(raw.substr(i, n));
        }
        i += n;
        if (piece.empty()) continue;
        // The held space counts with its piece: at 47 bytes, a space and a letter make 49, so
        // neither is written.
        const std::size_t add = piece.size() + (space ? 1 : 0);
        if (out.size() + add > kMaxTitleBytes) break;
        if (space) out.push_back(' ');
        space = false;
        out += piece;
    }
    return out;
}

}  // namespace tf::midi
