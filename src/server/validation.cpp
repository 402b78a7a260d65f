/*
 * Checks ids and display names sent by players. A name is decoded from UTF-8 into code points,
 * tested and trimmed in that form, then encoded again, so its limits count characters and not
 * bytes. Refusals carry a message; ids and plain UTF-8 checks give just yes or no.
 */
#include "validation.h"

#include <cstdint>
#include <vector>

namespace tf::server {
namespace {

// Decodes strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool decode(const std::string& s, std::vector<char32_t>& out) {
    // On failure out keeps the code points decoded so far, so callers must go by the result first.
    size_t i = 0, n = s.size();
    while (i < n) {
        auto b = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int extra;
        if (b < 0x80) {
            cp = b;
            extra = 0;
        } else if (b >= 0xC2 && b <= 0xDF) {
            // Two-byte leads start at C2 because C0 and C1 could only begin overlong forms of
            // ASCII.
            cp = b & 0x1F;
            extra = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            cp = b & 0x0F;
            extra = 2;
        } else if (b >= 0xF0 && b <= 0xF4) {
            cp = b & 0x07;
            extra = 3;
        } else
            return false;
        // n - i counts the lead byte too: a three-byte character (extra 2) with 2 bytes left is
        // refused here, before the loop could read past the end.
        if (n - i <= static_cast<size_t>(extra)) return false;
        for (int k = 1; k <= extra; ++k) {
            auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (c & 0x3F);
        }
        // Only longer forms need this test; the lead byte has already ruled out overlong two-byte
        // ones.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Tabs and line feeds are absent because checkDisplayName refuses control characters before it
// trims.
bool isBlank(char32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// The reverse of decode; it does no checks of its own and relies on code points that decode
// accepted.
void encode(char32_t c, std::string& out) {
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

bool validCustomId(const std::string& id) {
    if (id.size() < 16 || id.size() > 100) return false;
    for (char c : id)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-'))
            return false;
    return true;
}

bool validUtf8(const std::string& s) {
    std::vector<char32_t> ignored;
    return decode(s, ignored);
}

// The order of the tests decides which message the player sees. The first limit is 164 bytes and
// applies before trimming, so surrounding blanks count towards it.
NameCheck checkDisplayName(const std::string& typed) {
    // Far longer than any allowed name: refuse before decoding a megabyte.
    if (typed.size() > 25 * 4 + 64)
        return {std::nullopt, "That name is too long. Use at most 25 characters."};
    std::vector<char32_t> cps;
    if (!decode(typed, cps))
        return {std::nullopt, "That name has characters we cannot read. Please type it again."};
    // Runs over the untrimmed name, so even a trailing tab refuses it instead of being cut off.
    for (char32_t c : cps)
        if (isControl(c))
            return {std::nullopt,
                    "That name has characters that cannot be shown. Please use letters, digits and spaces."};
    size_t b = 0, e = cps.size();
    while (b < e && isBlank(cps[b])) ++b;
    while (e > b && isBlank(cps[e - 1])) --e;
    if (b == e) return {std::nullopt, "Please type a name, not just spaces."};
    // Counts code points after trimming: 25 four-byte characters are 100 bytes and still pass, and
    // blanks inside the name count and are kept.
    size_t count = e - b;
    if (count < 3) return {std::nullopt, "That name is too short. Use at least 3 characters."};
    if (count > 25) return {std::nullopt, "That name is too long. Use at most 25 characters."};
    std::string kept;
    for (size_t i = b; i < e; ++i) encode(cps[i], kept);
    return {kept, ""};
}

}  // namespace tf::server
