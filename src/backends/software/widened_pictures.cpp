/*
 * Caches pictures resampled across, keyed by source, columns and texel rows. A lookup notes a new
 * key, builds its pixels when the key returns in a later frame, and from then on hands out the
 * same rows. Lookups and the periodic purge share one pixel count, which caps the memory held, and
 * both rely on frame numbers that don't go backwards.
 */
#include "backends/software/widened_pictures.h"

#include <functional>

namespace tf {
namespace {

constexpr std::size_t kPixelsKept = 1u << 20;  // 4 MB: a few kinds of tile in a few columns
constexpr std::size_t kPixelsPerPicture = 1u << 18;
constexpr std::uint64_t kFramesToKeep = 30;

}  // namespace

std::size_t WidenedPictures::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::uint64_t>{}(k.id) ^ (std::hash<std::uint64_t>{}(k.version) << 1);
    for (float f : {k.sx, k.sw, k.x0, k.x1}) h = h * 1099511628211u ^ std::hash<float>{}(f);
    for (int i : {k.left, k.right, k.minY, k.maxY}) h = h * 1099511628211u ^ std::hash<int>{}(i);
    return h;
}

const WidenedPictures::Widened* WidenedPictures::find(const Key& key, const Texels& tex, double u0, double du,
                                                      std::uint64_t frame) {
    auto it = pictures_.find(key);
    if (it == pictures_.end()) {
        // Seen once: a quad that never moves is better served by resampling it whole, the next
        // time it is drawn, and one that is gone by then is not worth the rows.
        Widened seen;
        seen.lastFrame = frame;
        pictures_.emplace(key, std::move(seen));
        return nullptr;
    }
    // The returned pointer stays good while other keys are added, since map elements don't move,
    // but not once forgetUnused() erases the entry.
    Widened& wide = it->second;
    const bool seenBefore = wide.lastFrame < frame;
    wide.lastFrame = frame;
    if (wide.made || !seenBefore) return wide.pixels.empty() ? nullptr : &wide;
    // Set before the checks below, so a refused quad isn't measured again every frame; it stays
    // refused until its entry is dropped.
    wide.made = true;
    const int width = key.right - key.left, rows = key.maxY - key.minY + 1;
    const std::size_t size = std::size_t(std::max(width, 0)) * std::size_t(std::max(rows, 0));
    if (width <= 0 || rows <= 0 || size > kPixelsPerPicture || pixels_ + size > kPixelsKept) return nullptr;
    wide.left = key.left, wide.width = width, wide.firstRow = key.minY;
    taps_.compute(tex, u0, du, key.left, width);
    // 100 pixels reading 201 texel columns are refused, 200 are kept. Empty pixels mark the
    // refusal for later calls.
    if (!taps_.fewColumns(width)) return nullptr;
    spread_.resize(std::size_t(width));
    for (int i = 0; i < width; ++i)
        spread_[std::size_t(i)] = rows::spreadWeight(taps_.weight[std::size_t(i)]);
    wide.pixels.resize(size);
    for (int r = key.minY; r <= key.maxY; ++r)
        rows::lerpEach(wide.pixels.data() + std::size_t(r - key.minY) * width,
                       tex.px + std::size_t(r) * tex.stride, taps_.left.data(), taps_.right.data(),
                       spread_.data(), width);
    pixels_ += size;
    return &wide;
}

void WidenedPictures::forgetUnused(std::uint64_t frame) {
    std::erase_if(pictures_, [&](const auto& item) {
        // Last drawn in frame 100, an entry survives frame 130 and goes at 131.
        if (frame - item.second.lastFrame <= kFramesToKeep) return false;
        pixels_ -= item.second.pixels.size();
        return true;
    });
}

}  // namespace tf
