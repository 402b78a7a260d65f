#include "validation.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace tf::server {
namespace {

// Strict UTF-8: ICU's decoder takes no overlong form, no surrogate, nothing past U+10FFFF.
bool wellFormed(const std::string& s) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
    const auto length = static_cast<std::int32_t>(s.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

bool isBlank(UChar32 c) { return u_isUWhiteSpace(c); }

// Something a reader sees: not a space, not a mark that only sits on another character, not one
// of the characters that draw nothing (zero-width ones, Hangul fillers, variation selectors).
bool isVisible(UChar32 c) {
    if (isBlank(c) || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return false;
    const auto type = u_charType(c);
    return type != U_NON_SPACING_MARK && type != U_ENCLOSING_MARK;
}

// The joiners that Persian, Indic scripts and emoji sequences need; anywhere else they only hide
// something.
bool isJoinerBetweenVisible(const icu::UnicodeString& s, std::int32_t at) {
    const UChar32 c = s.char32At(at);
    if (c != 0x200C && c != 0x200D) return false;
    const std::int32_t next = s.moveIndex32(at, 1);
    if (at == 0 || next >= s.length()) return false;
    return isVisible(s.char32At(s.moveIndex32(at, -1))) && isVisible(s.char32At(next));
}

NameCheck refuse(std::string why) { return {std::nullopt, std::move(why)}; }

}  // namespace

bool validCustomId(const std::string& id) {
    if (id.size() < 16 || id.size() > 100) return false;
    for (char c : id)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-'))
            return false;
    return true;
}

bool validUtf8(const std::string& s) { return wellFormed(s); }

NameCheck checkDisplayName(const std::string& typed) {
    // Far longer than any allowed name: refuse before decoding a megabyte.
    if (typed.size() > 25 * 4 + 64) return refuse("That name is too long. Use at most 25 characters.");
    if (!wellFormed(typed)) return refuse("That name has characters we cannot read. Please type it again.");

    // One form for what looks the same ("e" and a combining diaeresis is "ë"), so two names that
    // read alike are kept alike and counted alike.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return refuse("Names cannot be checked just now. Please try again later.");
    const icu::UnicodeString name = nfc->normalize(icu::UnicodeString::fromUTF8(typed), status);
    if (U_FAILURE(status)) return refuse("Names cannot be checked just now. Please try again later.");

    for (std::int32_t i = 0; i < name.length(); i = name.moveIndex32(i, 1)) {
        const UChar32 c = name.char32At(i);
        const auto type = u_charType(c);
        if (type == U_CONTROL_CHAR)
            return refuse(
                "That name has characters that cannot be shown. Please use letters, digits and spaces.");
        if (type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR)
            return refuse("A name is one line. Please take out the line break.");
        // Direction overrides and isolates, zero-width spaces, invisible separators: characters
        // that hide or turn around the text beside them, on the board of every other player.
        if (type == U_FORMAT_CHAR && !isJoinerBetweenVisible(name, i))
            return refuse(
                "That name has invisible characters that change how text shows. Please use letters, digits "
                "and spaces.");
    }

    std::int32_t b = 0, e = name.length();
    while (b < e && isBlank(name.char32At(b))) b = name.moveIndex32(b, 1);
    while (e > b && isBlank(name.char32At(name.moveIndex32(e, -1)))) e = name.moveIndex32(e, -1);
    if (b == e) return refuse("Please type a name, not just spaces.");
    const icu::UnicodeString kept = name.tempSubStringBetween(b, e);
    bool visible = false;
    for (std::int32_t i = 0; i < kept.length() && !visible; i = kept.moveIndex32(i, 1))
        visible = isVisible(kept.char32At(i));
    if (!visible) return refuse("That name would show as blank. Please use letters, digits or symbols.");

    const std::int32_t count = kept.countChar32();
    if (count < 3) return refuse("That name is too short. Use at least 3 characters.");
    if (count > 25) return refuse("That name is too long. Use at most 25 characters.");
    std::string out;
    kept.toUTF8String(out);
    return {out, ""};
}

}  // namespace tf::server
