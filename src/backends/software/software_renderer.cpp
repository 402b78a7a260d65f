// The CPU painter behind screenshots and the software-rendering benchmark. Pictures are sampled
// from premultiplied copies (cached per image version) so filtering never darkens edges, and the
// common cases (solid rectangles, unscaled and scaled sprites) run as tight integer row loops.
#include "backends/software/software_renderer.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "backends/software/pixel_rows.h"
#include "backends/software/texel_taps.h"
#include "platform/ui/pixel.h"

namespace tf {
namespace {

using pixel::a;
using pixel::b;
using pixel::div255;
using pixel::g;
using pixel::make;
using pixel::r;

constexpr std::uint64_t kFramesToKeepUnusedPictures = 120;
// Resampled pictures: a HUD is a few hundred kilopixels at most; a quad that misses a frame has
// probably moved or gone.
constexpr std::size_t kResampledPixelsKept = 1u << 20;  // 4 MB
constexpr std::size_t kResampledPixelsPerPicture = 1u << 18;
// Smaller pictures (a spark, a corner of a panel) are resampled afresh each time for less than
// looking them up costs.
constexpr std::size_t kResampledPixelsAtLeast = 1024;
// A quad this big that moves (a falling tile) is resampled across once and then only down.
constexpr std::size_t kWidenedPixelsAtLeast = 4096;
constexpr std::size_t kResampledQuadsRemembered = 512;
constexpr std::uint64_t kFramesToKeepResampled = 30;

using rows::lerpPixel;
using rows::Tint;
using rows::tinted;

std::uint32_t unit256(float v) { return std::uint32_t(std::lround(std::clamp(v, 0.f, 1.f) * 256.f)); }

Tint makeTint(Color c) {
    const float al = std::clamp(c.a, 0.f, 1.f);
    Tint t{unit256(c.r * al), unit256(c.g * al), unit256(c.b * al), unit256(al), false};
    t.identity = t.r == 256 && t.g == 256 && t.b == 256 && t.a == 256;
    return t;
}

// Blends a premultiplied source over a straight-alpha destination.
[[gnu::always_inline]] inline std::uint32_t over(std::uint32_t d, std::uint32_t s) {
    const std::uint32_t sa = a(s);
    if (sa == 255u) return s;
    if (sa == 0u) return d;
    const std::uint32_t da = a(d);
    const std::uint32_t inv = 255u - sa;
    if (da == 255u) {
        return make(r(s) + div255(r(d) * inv), g(s) + div255(g(d) * inv), b(s) + div255(b(d) * inv), 255u);
    }
    const std::uint32_t dw = div255(da * inv);  // what is left of the destination's coverage
    const std::uint32_t oa = sa + dw;
    auto channel = [&](std::uint32_t sc, std::uint32_t dc) {
        return std::min(255u, (sc * 255u + dc * dw + oa / 2) / oa);
    };
    return make(channel(r(s), r(d)), channel(g(s), g(d)), channel(b(s), b(d)), oa);
}

// Ways of putting a premultiplied source pixel onto the target.
struct Over {
    static constexpr bool kFourAtOnce = false;
    static std::uint32_t apply(std::uint32_t d, std::uint32_t s) { return over(d, s); }
};
// "Over" onto a target known to be opaque everywhere (a frame that starts from an opaque clear
// stays opaque): every channel at once with no branches. Gives the same bytes as `over` does for
// an opaque destination.
struct OverOpaque {
    static constexpr bool kFourAtOnce = true;
    [[gnu::always_inline]] static std::uint32_t apply(std::uint32_t d, std::uint32_t s) {
        // Most pixels of a sprite are either solid or empty.
        const std::uint32_t sa = a(s);
        if (sa == 255u) return s;
        if (sa == 0u) return d;
        return rows::overOpaque(d, s);
    }
#if TF_PIXEL_ROWS_SSE2
    [[gnu::always_inline]] static __m128i apply4(__m128i d, __m128i s) {
        return rows::simd::overOpaque(d, s);
    }
#endif
#if TF_PIXEL_ROWS_AVX2
    TF_AVX2_INLINE static __m256i apply8(__m256i d, __m256i s) { return rows::avx2::overOpaque(d, s); }
#endif
};
// Light added channel by channel, each held at 255.
struct Add {
    static constexpr bool kFourAtOnce = true;
    [[gnu::always_inline]] static std::uint32_t apply(std::uint32_t d, std::uint32_t s) {
        return rows::addSaturated(d, s);
    }
#if TF_PIXEL_ROWS_SSE2
    [[gnu::always_inline]] static __m128i apply4(__m128i d, __m128i s) { return rows::simd::add(d, s); }
#endif
#if TF_PIXEL_ROWS_AVX2
    TF_AVX2_INLINE static __m256i apply8(__m256i d, __m256i s) { return rows::avx2::add(d, s); }
#endif
};

// Writes the sample as it is: a resampled picture is made with it.
struct Replace {
    static constexpr bool kFourAtOnce = true;
    static std::uint32_t apply(std::uint32_t, std::uint32_t s) { return s; }
#if TF_PIXEL_ROWS_SSE2
    [[gnu::always_inline]] static __m128i apply4(__m128i, __m128i s) { return s; }
#endif
#if TF_PIXEL_ROWS_AVX2
    TF_AVX2_INLINE static __m256i apply8(__m256i, __m256i s) { return s; }
#endif
};

// Calls `draw` with the blend a quad needs.
template <class F>
void withBlend(bool additive, bool opaqueTarget, F&& draw) {
    if (additive) {
        draw(Add{});
    } else if (opaqueTarget) {
        draw(OverOpaque{});
    } else {
        draw(Over{});
    }
}

inline std::uint32_t scaleCoverage(std::uint32_t p, std::uint32_t cov256) { return lerpPixel(0u, p, cov256); }

// Pixels whose centres lie inside [lo, hi), within 0 to `size`.
inline void centreSpan(float lo, float hi, int size, int& first, int& end) {
    const float limit = float(size) + 1;
    first = int(std::ceil(std::clamp(lo, -1.f, limit) - 0.5f));
    end = int(std::ceil(std::clamp(hi, -1.f, limit) - 0.5f));
}

template <class Blend>
void fillSolid(Image& target, const PixelRect& box, std::uint32_t colour) {
    const bool opaqueCover = !std::is_same_v<Blend, Add> && a(colour) == 255u;
    // A see-through colour (a shade over the whole screen) is laid over as a row of itself.
    thread_local std::vector<std::uint32_t> colours;
    if (!opaqueCover) colours.assign(std::size_t(box.x1 - box.x0), colour);
    const Tint plain{256, 256, 256, 256, true};
    for (int y = box.y0; y < box.y1; ++y) {
        std::uint32_t* row = target.pixels() + std::size_t(y) * target.width();
        if (opaqueCover) {
            std::fill(row + box.x0, row + box.x1, colour);
        } else {
            rows::blendRow<Blend>(row + box.x0, colours.data(), box.x1 - box.x0, plain);
        }
    }
}

// Unscaled sprite: every target pixel takes one texel.
template <class Blend>
void blitUnscaled(Image& target, const PixelRect& box, const Texels& tex, int offX, int offY, int dirX,
                  int dirY, const Tint& tint) {
    const int n = box.x1 - box.x0;
    const int first = offX + dirX * box.x0, last = first + dirX * (n - 1);
    const bool inside = std::min(first, last) >= tex.minX && std::max(first, last) <= tex.maxX;
    for (int y = box.y0; y < box.y1; ++y) {
        std::uint32_t* row = target.pixels() + std::size_t(y) * target.width() + box.x0;
        const int ty = std::clamp(offY + dirY * y, tex.minY, tex.maxY);
        const std::uint32_t* src = tex.px + std::size_t(ty) * tex.stride;
        if (inside && dirX == 1) {
            rows::blendRow<Blend>(row, src + first, n, tint);
            continue;
        }
        for (int i = 0; i < n; ++i) {
            std::uint32_t s = src[std::clamp(first + dirX * i, tex.minX, tex.maxX)];
            if (!tint.identity) s = tinted(s, tint);
            row[i] = Blend::apply(row[i], s);
        }
    }
}

// Scaled sprite: texel coordinates step by a constant per pixel.
template <class Blend, bool Bilinear>
void blitScaled(Image& target, const PixelRect& box, const Texels& tex, double u0, double du, double v0,
                double dv, const Tint& tint) {
    const int n = box.x1 - box.x0;
    if constexpr (Bilinear) {
        // The texel columns and their weights are the same on every row, so they are worked out
        // once; each row then blends the texel rows it needs down once per column and mixes
        // neighbouring columns per pixel.
        thread_local ColumnTaps taps;
        thread_local std::vector<std::uint32_t> columns, samples;
        thread_local std::vector<std::uint64_t> spread;
        taps.compute(tex, u0, du, box.x0, n);
        samples.resize(std::size_t(n));
        const bool byColumn = taps.fewColumns(n);
        if (byColumn) {
            columns.resize(std::size_t(taps.last - taps.first + 1));
            spread.resize(std::size_t(n));
            for (int i = 0; i < n; ++i) {
                taps.left[std::size_t(i)] -= taps.first;
                taps.right[std::size_t(i)] -= taps.first;
                spread[std::size_t(i)] = rows::spreadWeight(taps.weight[std::size_t(i)]);
            }
        }
        for (int y = box.y0; y < box.y1; ++y) {
            std::uint32_t* row = target.pixels() + std::size_t(y) * target.width() + box.x0;
            const RowTap t = rowTap(tex, v0, dv, y);
            const std::uint32_t* r0 = tex.px + std::size_t(t.row0) * tex.stride;
            const std::uint32_t* r1 = tex.px + std::size_t(t.row1) * tex.stride;
            if (byColumn) {
                rows::lerpRow(columns.data(), r0 + taps.first, r1 + taps.first, taps.last - taps.first + 1,
                              t.weight);
                rows::lerpEach(samples.data(), columns.data(), taps.left.data(), taps.right.data(),
                               spread.data(), n);
            } else {
                for (int i = 0; i < n; ++i) {
                    const int x0 = taps.left[std::size_t(i)], x1 = taps.right[std::size_t(i)];
                    samples[std::size_t(i)] =
                        lerpPixel(lerpPixel(r0[x0], r1[x0], t.weight), lerpPixel(r0[x1], r1[x1], t.weight),
                                  taps.weight[std::size_t(i)]);
                }
            }
            rows::blendRow<Blend>(row, samples.data(), n, tint);
        }
    } else {
        std::int32_t uFirst, stepU;
        columnSteps(u0, du, box.x0, uFirst, stepU);
        for (int y = box.y0; y < box.y1; ++y) {
            std::uint32_t* row = target.pixels() + std::size_t(y) * target.width();
            const int ty = int(std::floor(v0 + dv * (y + 0.5)));
            std::int32_t u = uFirst;
            for (int x = box.x0; x < box.x1; ++x, u += stepU) {
                std::uint32_t s = tex.nearest(u >> 16, ty);
                if (!tint.identity) s = tinted(s, tint);
                row[x] = Blend::apply(row[x], s);
            }
        }
    }
}

// The same from a picture already resampled across: each row mixes two of its rows.
template <class Blend>
void blitWidened(Image& target, const PixelRect& box, const WidenedPictures::Widened& wide, const Texels& tex,
                 double v0, double dv, const Tint& tint) {
    const int n = box.x1 - box.x0;
    thread_local std::vector<std::uint32_t> samples;
    samples.resize(std::size_t(n));
    for (int y = box.y0; y < box.y1; ++y) {
        const RowTap t = rowTap(tex, v0, dv, y);
        rows::lerpRow(samples.data(), wide.row(t.row0) + (box.x0 - wide.left),
                      wide.row(t.row1) + (box.x0 - wide.left), n, t.weight);
        rows::blendRow<Blend>(target.pixels() + std::size_t(y) * target.width() + box.x0, samples.data(), n,
                              tint);
    }
}

// Rotated quad: each pixel is mapped back into the quad's own frame; edges are anti-aliased by
// the pixel's distance to them.
template <class Blend>
void drawRotated(Image& target, const PixelRect& clip, const DrawQuad& q, float scale, const Texels* tex,
                 std::uint32_t solid, const Tint& tint, bool bilinear) {
    const float x0 = q.dx * scale, x1 = (q.dx + q.dw) * scale;
    const float y0 = q.dy * scale, y1 = (q.dy + q.dh) * scale;
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const float hw = std::abs(x1 - x0) / 2, hh = std::abs(y1 - y0) / 2;
    const float flipX = x1 < x0 ? -1.f : 1.f, flipY = y1 < y0 ? -1.f : 1.f;
    const float rad = q.rotation * 3.14159265358979f / 180.f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    const float ex = std::abs(hw * cs) + std::abs(hh * sn), ey = std::abs(hw * sn) + std::abs(hh * cs);
    auto within = [](float v, int lo, int hi) { return std::clamp(v, float(lo), float(hi)); };
    const PixelRect box{int(std::floor(within(cx - ex, clip.x0, clip.x1))),
                        int(std::floor(within(cy - ey, clip.y0, clip.y1))),
                        int(std::ceil(within(cx + ex + 1, clip.x0, clip.x1))),
                        int(std::ceil(within(cy + ey + 1, clip.y0, clip.y1)))};
    if (box.empty() || hw <= 0 || hh <= 0) return;
    const float su = tex ? q.sw / (2 * hw) : 0, sv = tex ? q.sh / (2 * hh) : 0;
    for (int y = box.y0; y < box.y1; ++y) {
        std::uint32_t* row = target.pixels() + std::size_t(y) * target.width();
        const float py = y + 0.5f - cy;
        for (int x = box.x0; x < box.x1; ++x) {
            const float px = x + 0.5f - cx;
            const float lx = px * cs - py * sn, ly = px * sn + py * cs;
            const float covX = std::clamp(hw - std::abs(lx) + 0.5f, 0.f, 1.f);
            const float covY = std::clamp(hh - std::abs(ly) + 0.5f, 0.f, 1.f);
            const float cov = covX * covY;
            if (cov <= 0) continue;
            std::uint32_t s = solid;
            if (tex) {
                const float u = q.sx + (lx * flipX + hw) * su, v = q.sy + (ly * flipY + hh) * sv;
                if (bilinear) {
                    s = tex->bilinear(std::int32_t((u - 0.5f) * 65536.f), std::int32_t((v - 0.5f) * 65536.f));
                } else {
                    s = tex->nearest(int(std::floor(u)), int(std::floor(v)));
                }
                if (!tint.identity) s = tinted(s, tint);
            }
            if (cov < 1) s = scaleCoverage(s, std::uint32_t(cov * 256.f));
            row[x] = Blend::apply(row[x], s);
        }
    }
}

bool isTurned(float degrees) { return std::abs(std::remainder(degrees, 360.f)) > 1e-3f; }

}  // namespace

SoftwareRenderer::SoftwareRenderer(float scale)
    : scale_(scale > 0 ? scale : 1.f),
      target_(std::make_shared<Image>(std::max(1, int(std::lround(canvasWidth() * scale_))),
                                      std::max(1, int(std::lround(canvasHeight() * scale_))))) {}

void SoftwareRenderer::setTarget(int width, int height, float scale) {
    width = std::max(1, width), height = std::max(1, height);
    if (scale <= 0) scale = 1;
    if (width == target_->width() && height == target_->height() && scale == scale_) return;
    scale_ = scale;
    target_ = std::make_shared<Image>(width, height);
    backdrops_.clear();  // composed at the old size
    damage_.forget();
}

void SoftwareRenderer::render(const DrawList& list) {
    ++frame_;
    std::uint32_t* px = target_->pixels();
    const int tw = target_->width(), th = target_->height();
    const std::uint32_t clear = Image::pack(list.clearColor);
    const PixelRect whole{0, 0, tw, th};
    // Nothing drawn over an opaque pixel makes it see-through again.
    const bool opaque = a(clear) == 255u;
    // What a changed part of the frame is painted again from: the composed backdrop, or the clear
    // colour where there are no layers.
    const bool composed = list.backdropKey != 0 && opaque;
    const Image* backdrop = composed ? &backdropPicture(list) : nullptr;
    const std::uint64_t ground = composed ? list.backdropKey : std::uint64_t(clear) | (1ull << 32);
    const bool partly = opaque && !list.repaintAll && (composed || list.backdrop.empty());
    if (!partly || ground != paintedGround_) damage_.forget();
    paintedGround_ = partly ? ground : 0;
    auto restore = [&](const PixelRect& r) {
        for (int y = r.y0; y < r.y1; ++y) {
            std::uint32_t* row = px + std::size_t(y) * tw;
            if (backdrop) {
                const std::uint32_t* from = backdrop->pixels() + std::size_t(y) * tw;
                std::copy(from + r.x0, from + r.x1, row + r.x0);
            } else {
                std::fill(row + r.x0, row + r.x1, clear);
            }
        }
    };
    if (partly) {
        marks_.clear();
        for (const DrawQuad& quad : list.quads) marks_.push_back(QuadMark::of(quad, footprint(quad)));
    }
    if (partly && damage_.changed(marks_, tw, th, damaged_)) {
        for (const PixelRect& r : damaged_) {
            restore(r);
            for (std::size_t i = 0; i < list.quads.size(); ++i)
                if (!marks_[i].box.intersect(r).empty()) drawQuad(list.quads[i], *target_, opaque, r);
        }
    } else {
        restore(whole);
        if (!backdrop)
            for (const DrawQuad& quad : list.backdrop) drawQuad(quad, *target_, opaque, whole);
        for (const DrawQuad& quad : list.quads) drawQuad(quad, *target_, opaque, whole);
    }
    target_->touch();
    forgetUnusedPictures();
}

// Every pixel the quad may write, a pixel wider all round than its edges.
PixelRect SoftwareRenderer::footprint(const DrawQuad& q) const {
    const float x0 = q.dx * scale_, x1 = (q.dx + q.dw) * scale_;
    const float y0 = q.dy * scale_, y1 = (q.dy + q.dh) * scale_;
    float left = std::min(x0, x1), right = std::max(x0, x1), top = std::min(y0, y1),
          bottom = std::max(y0, y1);
    if (isTurned(q.rotation)) {
        const float cx = (left + right) / 2, cy = (top + bottom) / 2;
        const float hw = (right - left) / 2, hh = (bottom - top) / 2;
        const float rad = q.rotation * 3.14159265358979f / 180.f;
        const float cs = std::abs(std::cos(rad)), sn = std::abs(std::sin(rad));
        const float ex = hw * cs + hh * sn, ey = hw * sn + hh * cs;
        left = cx - ex, right = cx + ex, top = cy - ey, bottom = cy + ey;
    }
    const float limit = 1 << 24;
    auto pixel = [&](float v, bool up) {
        v = std::clamp(v, -limit, limit);
        return up ? int(std::ceil(v)) + 1 : int(std::floor(v)) - 1;
    };
    const PixelRect drawn{pixel(left, false), pixel(top, false), pixel(right, true), pixel(bottom, true)};
    const PixelRect clip{int(std::floor(q.clip.x * scale_ + 0.5f)), int(std::floor(q.clip.y * scale_ + 0.5f)),
                         int(std::floor((q.clip.x + q.clip.w) * scale_ + 0.5f)),
                         int(std::floor((q.clip.y + q.clip.h) * scale_ + 0.5f))};
    return drawn.intersect(clip).intersect({0, 0, target_->width(), target_->height()});
}

ImagePtr SoftwareRenderer::letterboxed(const DrawList& list, const ScreenLayout& layout) {
    auto full = std::make_shared<Image>(layout.drawableWidth, layout.drawableHeight);
    std::uint32_t* px = full->pixels();
    std::fill(px, px + std::size_t(full->width()) * full->height(), Image::pack(list.clearColor));
    const Rect view{float(layout.viewX), float(layout.viewY), float(layout.viewWidth),
                    float(layout.viewHeight)};
    const BarFill fill = barFill(list, view, layout.drawableWidth, layout.drawableHeight, layout.scale());
    if (fill.quad.image) {
        // Drawn in output pixels.
        const float scale = scale_;
        scale_ = 1;
        drawQuad(fill.quad, *full, a(Image::pack(list.clearColor)) == 255u,
                 {0, 0, full->width(), full->height()});
        scale_ = scale;
    }
    const Image& frame = *target_;
    const int w = std::min(frame.width(), full->width() - layout.viewX);
    for (int y = 0; y < frame.height() && y + layout.viewY < full->height(); ++y)
        std::copy(frame.pixels() + std::size_t(y) * frame.width(),
                  frame.pixels() + std::size_t(y) * frame.width() + w,
                  px + std::size_t(y + layout.viewY) * full->width() + layout.viewX);
    full->touch();
    return full;
}

// A few looks are kept: a scene that switches between two tints of its background composes each
// once.
const Image& SoftwareRenderer::backdropPicture(const DrawList& list) {
    constexpr std::size_t kBackdropsKept = 4;
    for (Backdrop& b : backdrops_)
        if (b.key == list.backdropKey) {
            b.lastFrame = frame_;
            return *b.picture;
        }
    if (backdrops_.size() >= kBackdropsKept)
        backdrops_.erase(std::min_element(backdrops_.begin(), backdrops_.end(),
                                          [](auto& x, auto& y) { return x.lastFrame < y.lastFrame; }));
    auto picture = std::make_shared<Image>(target_->width(), target_->height());
    std::fill(picture->pixels(), picture->pixels() + std::size_t(picture->width()) * picture->height(),
              Image::pack(list.clearColor));
    for (const DrawQuad& quad : list.backdrop)
        drawQuad(quad, *picture, true, {0, 0, picture->width(), picture->height()});
    backdrops_.push_back({list.backdropKey, frame_, std::move(picture)});
    return *backdrops_.back().picture;
}

const std::uint32_t* SoftwareRenderer::premultiplied(const Image& image) {
    Premultiplied& entry = premultipliedById_[image.id()];
    entry.lastFrame = frame_;
    if (entry.version != image.version() ||
        entry.pixels.size() != std::size_t(image.width()) * image.height()) {
        entry.pixels.resize(std::size_t(image.width()) * image.height());
        rows::premultiplyRow(entry.pixels.data(), image.pixels(), int(entry.pixels.size()));
        entry.version = image.version();
        entry.halves.clear();
    }
    return entry.pixels.data();
}

const std::uint32_t* SoftwareRenderer::halved(const Image& image, int times, int& width, int& height) {
    const std::uint32_t* from = premultiplied(image);
    Premultiplied& entry = premultipliedById_[image.id()];
    int w = image.width(), h = image.height();
    for (int level = 1; level <= times; ++level) {
        if (int(entry.halves.size()) < level) {
            // Each texel the mean of the four it covers (the last row or column of an odd size
            // counts twice).
            Premultiplied::Half half{(w + 1) / 2, (h + 1) / 2, {}};
            half.pixels.resize(std::size_t(half.width) * half.height);
            for (int y = 0; y < half.height; ++y) {
                const std::uint32_t* r0 = from + std::size_t(std::min(2 * y, h - 1)) * w;
                const std::uint32_t* r1 = from + std::size_t(std::min(2 * y + 1, h - 1)) * w;
                for (int x = 0; x < half.width; ++x) {
                    const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                    const std::uint32_t p[4] = {r0[x0], r0[x1], r1[x0], r1[x1]};
                    std::uint32_t sum[4] = {};
                    for (std::uint32_t q : p) sum[0] += r(q), sum[1] += g(q), sum[2] += b(q), sum[3] += a(q);
                    half.pixels[std::size_t(y) * half.width + x] =
                        make((sum[0] + 2) / 4, (sum[1] + 2) / 4, (sum[2] + 2) / 4, (sum[3] + 2) / 4);
                }
            }
            entry.halves.push_back(std::move(half));
        }
        const Premultiplied::Half& half = entry.halves[std::size_t(level - 1)];
        from = half.pixels.data(), w = half.width, h = half.height;
    }
    width = w, height = h;
    return from;
}

// Pictures are known only by id; one that no frame has drawn for a while is probably gone
// (a replaced text label, say), so its copy is dropped.
void SoftwareRenderer::forgetUnusedPictures() {
    if (frame_ % 60 != 0) return;
    widened_.forgetUnused(frame_);
    std::erase_if(premultipliedById_, [&](const auto& item) {
        return frame_ - item.second.lastFrame > kFramesToKeepUnusedPictures;
    });
    for (auto i = resampled_.begin(); i != resampled_.end();) {
        if (frame_ - i->second.lastFrame <= kFramesToKeepResampled) {
            ++i;
            continue;
        }
        if (i->second.picture)
            resampledPixels_ -= std::size_t(i->second.picture->width()) * i->second.picture->height();
        i = resampled_.erase(i);
    }
}

std::size_t SoftwareRenderer::ResampleKeyHash::operator()(const ResampleKey& k) const {
    std::size_t h = std::hash<std::uint64_t>{}(k.id) ^ (std::hash<std::uint64_t>{}(k.version) << 1);
    for (float f : {k.sx, k.sy, k.sw, k.sh, k.x0, k.y0, k.x1, k.y1, k.scale})
        h = h * 1099511628211u ^ std::hash<float>{}(f);
    return h;
}

const SoftwareRenderer::Resampled* SoftwareRenderer::resampled(const ResampleKey& key, int left, int top,
                                                               int right, int bottom, const void* texels,
                                                               double u0, double du, double v0, double dv,
                                                               bool mayResample) {
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0) return nullptr;
    const std::size_t pixels = std::size_t(w) * std::size_t(h);
    if (pixels < kResampledPixelsAtLeast || pixels > kResampledPixelsPerPicture) return nullptr;
    auto drop = [&](auto it) {
        if (it->second.picture)
            resampledPixels_ -= std::size_t(it->second.picture->width()) * it->second.picture->height();
        return resampled_.erase(it);
    };
    auto it = resampled_.find(key);
    if (it == resampled_.end()) {
        // Quads that never come back twice (a falling tile) must not crowd out the ones that do.
        if (resampled_.size() >= kResampledQuadsRemembered) {
            for (auto i = resampled_.begin(); i != resampled_.end();)
                i = frame_ - i->second.lastFrame > 1 ? drop(i) : std::next(i);
            if (resampled_.size() >= kResampledQuadsRemembered) return nullptr;
        }
        resampled_.emplace(key, Resampled{frame_, left, top, nullptr});
        return nullptr;
    }
    Resampled& entry = it->second;
    const bool paintedLastFrame = entry.lastFrame + 1 == frame_;
    entry.lastFrame = frame_;
    if (entry.picture) return &entry;
    // A quad painted in part, where the frame changed around it, is resampled whole only when that
    // goes on frame after frame (a tile passing beneath it).
    if (!mayResample && !paintedLastFrame) return nullptr;
    // Seen again: worth resampling once.
    const std::size_t size = std::size_t(w) * h;
    while (resampledPixels_ + size > kResampledPixelsKept) {
        auto oldest = resampled_.end();
        for (auto i = resampled_.begin(); i != resampled_.end(); ++i)
            if (i->second.picture && i != it &&
                (oldest == resampled_.end() || i->second.lastFrame < oldest->second.lastFrame))
                oldest = i;
        if (oldest == resampled_.end()) return nullptr;
        drop(oldest);
    }
    // A picture drawn anew (or a new look of it) leaves its older resamplings unused.
    for (auto i = resampled_.begin(); i != resampled_.end();)
        i = i->first.id == key.id && i->first.version != key.version ? drop(i) : std::next(i);
    entry.picture = std::make_shared<Image>(w, h);
    entry.left = left, entry.top = top;
    const Tint plain{256, 256, 256, 256, true};
    blitScaled<Replace, true>(*entry.picture, PixelRect{0, 0, w, h}, *static_cast<const Texels*>(texels),
                              u0 + du * left, du, v0 + dv * top, dv, plain);
    resampledPixels_ += size;
    return &entry;
}

void SoftwareRenderer::drawQuad(const DrawQuad& q, Image& target, bool opaqueTarget, const PixelRect& limit) {
    const int tw = target.width(), th = target.height();
    PixelRect clip{int(std::floor(q.clip.x * scale_ + 0.5f)), int(std::floor(q.clip.y * scale_ + 0.5f)),
                   int(std::floor((q.clip.x + q.clip.w) * scale_ + 0.5f)),
                   int(std::floor((q.clip.y + q.clip.h) * scale_ + 0.5f))};
    clip = clip.intersect({0, 0, tw, th});
    const PixelRect quadClip = clip;  // as if the quad were painted whole
    clip = clip.intersect(limit);
    if (clip.empty() || q.dw == 0 || q.dh == 0 || q.tint.a <= 0) return;

    const Tint tint = makeTint(q.tint);
    const Image* img = q.image;
    if (img && (img->width() <= 0 || img->height() <= 0 || q.sw == 0 || q.sh == 0)) return;

    Texels tex{};
    if (img) {
        const float sx0 = std::min(q.sx, q.sx + q.sw), sx1 = std::max(q.sx, q.sx + q.sw);
        const float sy0 = std::min(q.sy, q.sy + q.sh), sy1 = std::max(q.sy, q.sy + q.sh);
        tex = {premultiplied(*img),
               img->width(),
               std::clamp(int(std::floor(sx0)), 0, img->width() - 1),
               std::clamp(int(std::floor(sy0)), 0, img->height() - 1),
               std::clamp(int(std::ceil(sx1)) - 1, 0, img->width() - 1),
               std::clamp(int(std::ceil(sy1)) - 1, 0, img->height() - 1)};
    }
    const std::uint32_t solid =
        make(tint.r * 255u >> 8, tint.g * 255u >> 8, tint.b * 255u >> 8, tint.a * 255u >> 8);

    if (isTurned(q.rotation)) {
        const bool bilinear = sampling_ == Sampling::Bilinear;
        withBlend(q.additive, opaqueTarget, [&](auto blend) {
            drawRotated<decltype(blend)>(target, clip, q, scale_, img ? &tex : nullptr, solid, tint,
                                         bilinear);
        });
        return;
    }

    const float x0 = q.dx * scale_, x1 = (q.dx + q.dw) * scale_;
    const float y0 = q.dy * scale_, y1 = (q.dy + q.dh) * scale_;
    PixelRect box{};
    centreSpan(std::min(x0, x1), std::max(x0, x1), tw, box.x0, box.x1);
    centreSpan(std::min(y0, y1), std::max(y0, y1), th, box.y0, box.y1);
    // The quad's pixels when it is painted whole, not just where the frame changed.
    const PixelRect span = box.intersect(quadClip);
    box = span.intersect(clip);
    if (box.empty()) return;

    if (!img) {
        withBlend(q.additive, opaqueTarget,
                  [&](auto blend) { fillSolid<decltype(blend)>(target, box, solid); });
        return;
    }

    // Texel coordinate of a pixel centre: u = u0 + du * (x + 0.5).
    const double du = double(q.sw) / (double(x1) - x0), dv = double(q.sh) / (double(y1) - y0);
    const double u0 = q.sx - x0 * du, v0 = q.sy - y0 * dv;
    const bool unscaled = std::abs(std::abs(du) - 1) < 1e-4 && std::abs(std::abs(dv) - 1) < 1e-4;
    // A whole picture shrunk to less than half (a spark, an icon) reads a halved copy, as a GPU
    // reads a smaller mipmap level: every texel then counts, and a row mixes texel rows.
    double su = du, sv = dv, su0 = u0, sv0 = v0;
    if (!unscaled && sampling_ == Sampling::Bilinear) {
        const bool whole = std::min(q.sx, q.sx + q.sw) == 0 && std::abs(q.sw) == float(img->width()) &&
                           std::min(q.sy, q.sy + q.sh) == 0 && std::abs(q.sh) == float(img->height());
        int times = 0;
        while (whole && times < 8 && std::min(std::abs(su), std::abs(sv)) >= 2 &&
               std::max(std::abs(su), std::abs(sv)) > 2)
            su /= 2, sv /= 2, su0 /= 2, sv0 /= 2, ++times;
        if (times > 0) {
            int w = 0, h = 0;
            tex = {halved(*img, times, w, h), w, 0, 0, w - 1, h - 1};
        }
    }
    withBlend(q.additive, opaqueTarget, [&](auto blend) {
        using Blend = decltype(blend);
        if (unscaled) {
            const int dirX = du > 0 ? 1 : -1, dirY = dv > 0 ? 1 : -1;
            const int offX = int(std::floor(u0 + 0.5 * dirX)), offY = int(std::floor(v0 + 0.5 * dirY));
            blitUnscaled<Blend>(target, box, tex, offX, offY, dirX, dirY, tint);
        } else if (sampling_ == Sampling::Bilinear) {
            const bool modest = std::max({std::abs(x0), std::abs(x1), std::abs(y0), std::abs(y1)}) < 1e6f;
            const ResampleKey key{img->id(), img->version(), q.sx, q.sy, q.sw, q.sh, x0, y0, x1, y1, scale_};
            const int left = int(std::ceil(std::min(x0, x1) - 0.5f)),
                      right = int(std::ceil(std::max(x0, x1) - 0.5f));
            const int top = int(std::ceil(std::min(y0, y1) - 0.5f)),
                      bottom = int(std::ceil(std::max(y0, y1) - 0.5f));
            // Part of a quad is drawn where the frame changed around a quad that did not: its resampled
            // picture serves if there is one, but making one for that would cost more than drawing
            // the part.
            const bool whole =
                box.x0 == span.x0 && box.x1 == span.x1 && box.y0 == span.y0 && box.y1 == span.y1;
            if (const Resampled* cached =
                    modest ? resampled(key, left, top, right, bottom, &tex, su0, su, sv0, sv, whole)
                           : nullptr) {
                const Image& pic = *cached->picture;
                const Texels copy{pic.pixels(), pic.width(), 0, 0, pic.width() - 1, pic.height() - 1};
                blitUnscaled<Blend>(target, box, copy, -cached->left, -cached->top, 1, 1, tint);
            } else if (const WidenedPictures::Widened* wide =
                           modest && std::size_t(box.x1 - box.x0) * std::size_t(bottom - top) >=
                                         kWidenedPixelsAtLeast
                               ? widened_.find({img->id(), img->version(), q.sx, q.sw, x0, x1, span.x0,
                                                span.x1, tex.minY, tex.maxY},
                                               tex, su0, su, frame_)
                               : nullptr) {
                blitWidened<Blend>(target, box, *wide, tex, sv0, sv, tint);
            } else {
                blitScaled<Blend, true>(target, box, tex, su0, su, sv0, sv, tint);
            }
        } else {
            blitScaled<Blend, false>(target, box, tex, u0, du, v0, dv, tint);
        }
    });
}

}  // namespace tf
