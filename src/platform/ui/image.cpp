// Pixel storage for pictures drawn in code. Ids come from one counter for the whole process so a
// renderer can key its texture cache on them without ever seeing two pictures share an id.
#include "platform/ui/image.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>

namespace tf {
namespace {

std::atomic<std::uint64_t> nextImageId{1};

std::uint8_t toByte(float v) { return std::uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

}  // namespace

Image::Image(int w, int h)
    : w_(std::max(w, 0)),
      h_(std::max(h, 0)),
      id_(nextImageId.fetch_add(1, std::memory_order_relaxed)),
      px_(std::size_t(w_) * std::size_t(h_), 0u) {}

// Bytes R, G, B, A in memory order: on a little-endian machine that is r | g<<8 | b<<16 | a<<24.
std::uint32_t Image::pack(Color c) {
    const std::uint32_t r = toByte(c.r), g = toByte(c.g), b = toByte(c.b), a = toByte(c.a);
    if constexpr (std::endian::native == std::endian::little) {
        return r | (g << 8) | (b << 16) | (a << 24);
    } else {
        return (r << 24) | (g << 16) | (b << 8) | a;
    }
}

Color Image::unpack(std::uint32_t px) {
    std::uint32_t r, g, b, a;
    if constexpr (std::endian::native == std::endian::little) {
        r = px & 255, g = (px >> 8) & 255, b = (px >> 16) & 255, a = px >> 24;
    } else {
        r = px >> 24, g = (px >> 16) & 255, b = (px >> 8) & 255, a = px & 255;
    }
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
}

}  // namespace tf
