#pragma once
// Channel access for packed pixels. Images keep bytes R, G, B, A in memory order, so where a
// channel sits in the 32-bit word depends on the machine; everything that takes pixels apart
// goes through these helpers.
#include <bit>
#include <cstdint>

namespace tf::pixel {

inline constexpr bool kLittle = std::endian::native == std::endian::little;
inline constexpr int kShiftR = kLittle ? 0 : 24;
inline constexpr int kShiftG = kLittle ? 8 : 16;
inline constexpr int kShiftB = kLittle ? 16 : 8;
inline constexpr int kShiftA = kLittle ? 24 : 0;

inline constexpr std::uint32_t r(std::uint32_t p) { return (p >> kShiftR) & 255u; }
inline constexpr std::uint32_t g(std::uint32_t p) { return (p >> kShiftG) & 255u; }
inline constexpr std::uint32_t b(std::uint32_t p) { return (p >> kShiftB) & 255u; }
inline constexpr std::uint32_t a(std::uint32_t p) { return (p >> kShiftA) & 255u; }

inline constexpr std::uint32_t make(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return (r << kShiftR) | (g << kShiftG) | (b << kShiftB) | (a << kShiftA);
}

// x / 255 rounded to nearest, exact for every x from 0 to 65535.
inline constexpr std::uint32_t div255(std::uint32_t x) { return (x + 128u + ((x + 128u) >> 8)) >> 8; }

// The same picture with colour multiplied by alpha, for filtering without dark fringes.
inline constexpr std::uint32_t premultiply(std::uint32_t p) {
    const std::uint32_t al = a(p);
    if (al == 255u) return p;
    if (al == 0u) return 0u;
    return make(div255(r(p) * al), div255(g(p) * al), div255(b(p) * al), al);
}

}  // namespace tf::pixel
