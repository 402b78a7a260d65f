/*
 * Splits a request target into its path and query parameters and percent-decodes both. The split
 * works on the raw text and decoding comes after it, so an escaped '&' or '=' lands inside a name
 * or value instead of acting as a separator.
 */
#include "request_target.h"

namespace tf::server {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// In a query a '+' is a blank (form encoding); in a path it is a '+'.
std::string decoded(std::string_view s, bool plusIsBlank) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        int hi = 0, lo = 0;
        // Both characters after the '%' must exist and be hex digits; otherwise the '%' is copied
        // alone and the scan goes on behind it. "%41" gives 4 * 16 + 1 = 65, 'A', while "%4" stays
        // "%4".
        if (s[i] == '%' && i + 2 < s.size() && (hi = hexDigit(s[i + 1])) >= 0 &&
            (lo = hexDigit(s[i + 2])) >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += plusIsBlank && s[i] == '+' ? ' ' : s[i];
        }
    }
    return out;
}

}  // namespace

RequestTarget parseTarget(std::string_view target) {
    RequestTarget t;
    const auto question = target.find('?');
    t.path = decoded(target.substr(0, question), false);
    if (question == std::string_view::npos) return t;
    std::string_view rest = target.substr(question + 1);
    if (auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
    // "a=1&&b" gives a with "1" and b with an empty value.
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        if (pair.empty()) continue;
        const auto eq = pair.find('=');
        t.query.emplace(decoded(pair.substr(0, eq), true),
                        eq == std::string_view::npos ? std::string() : decoded(pair.substr(eq + 1), true));
    }
    return t;
}

}  // namespace tf::server
