#pragma once
// Every change of a balance or run value goes through here. Near the int limits a balance stops at
// the limit rather than wrapping: a player at the top who earns more stays at the top, instead of
// turning into a debtor of two billion gold.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace tf {

// value + amount, held within the int limits. Exact for any int value and any amount.
constexpr int saturatingAdd(int value, std::int64_t amount) {
    constexpr std::int64_t lo = std::numeric_limits<int>::min();
    constexpr std::int64_t hi = std::numeric_limits<int>::max();
    // Clamped first, so that the sum below cannot overflow either.
    amount = std::clamp<std::int64_t>(amount, lo - hi, hi - lo);
    return int(std::clamp<std::int64_t>(std::int64_t(value) + amount, lo, hi));
}

// A fractional amount (a long tile's bonus) as the whole amount it books: truncated toward zero,
// held within the int limits; not-a-number books nothing.
inline std::int64_t wholeAmount(double amount) {
    if (std::isnan(amount)) return 0;
    constexpr double limit = 4294967296.0;  // beyond any int balance's reach
    return std::int64_t(std::trunc(std::clamp(amount, -limit, limit)));
}

// A balance as the labels show it: thousands apart, "10,000,000", "-1,500".
inline std::string balanceText(std::int64_t value) {
    const std::uint64_t magnitude = value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value);
    const std::string digits = std::to_string(magnitude);
    std::string out = value < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// A figure as balanceText writes it ("1,500", "-20", "0"), or plain digits: prices live in their
// labels, which show them the way every other figure is shown. nullopt for anything else, or a
// figure beyond the int range.
inline std::optional<int> parseBalanceText(std::string_view s) {
    const bool negative = !s.empty() && s.front() == '-';
    if (negative) s.remove_prefix(1);
    std::int64_t value = 0;
    std::size_t group = 0, groups = 1;
    for (const char c : s) {
        if (c == ',') {
            // The first group has one to three digits, every later one three.
            if (group == 0 || group > 3 || (groups > 1 && group != 3)) return std::nullopt;
            group = 0;
            ++groups;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > std::int64_t(std::numeric_limits<int>::max()) + 1) return std::nullopt;
        ++group;
    }
    if (group == 0 || (groups > 1 && group != 3)) return std::nullopt;
    value = negative ? -value : value;
    if (value > std::numeric_limits<int>::max()) return std::nullopt;
    return int(value);
}

}  // namespace tf
