// The painter: every shape is a signed distance from the pixel centre to its outline, turned
// into coverage over a one-pixel (or feathered) ramp and blended in straight alpha.
#include "art/paint.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/ui/pixel.h"

namespace tf::art {
namespace {

// Rasterizes shapes, pictures and text into an Image on the CPU. A shape method maps its geometry
// from drawing space to pixels with the current offset and scale, then gives cover() a distance
// function; cover() finds the coverage and paintPixel() blends it with the current opacity and
// blend mode. Glows, shaders and sampled pictures skip the distance step but meet the same clip
// and the same blending. Transform, clip, feather, opacity and blend mode are painter state and
// hold until changed, so helpers that alter them for a moment put them back. Text comes from a
// TextRasterizer, either the painter's own or one shared by the whole process.
constexpr float kPi = 3.14159265358979f;

// Read by painters that have no rasterizer of their own. It is atomic because pictures can be
// drawn on background threads while another thread sets it.
std::atomic<TextRasterizer*> activeText{nullptr};

// Turns a byte channel into 0 to 1 by lookup, as blending does this several times for each pixel.
// kUnit is filled when this file's statics are initialised, so drawing must not happen in another
// file's static initialiser.
struct ByteTable {
    float v[256];
    ByteTable() {
        for (int i = 0; i < 256; ++i) v[i] = i / 255.f;
    }
};
const ByteTable kUnit;

// Clamps first and then rounds to nearest: 0.5 gives 128, and a sum above 1 from additive blending
// gives 255 instead of wrapping round.
inline std::uint32_t toByte(float v) { return std::uint32_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

inline float length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
inline float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

// Signed distance to an axis-aligned rounded box given its centre and half size.
inline float roundBoxDistance(float px, float py, float cx, float cy, float hx, float hy, float radius) {
    // Symmetry folds the point into one quadrant, and q is its offset from the centre of that
    // corner's arc. With half sizes of 10 and radius 4, a point 9 across and 10 down has q = (3,
    // 4), so the result is 5 - 4 = 1: outside the rounded corner though still in the square box.
    const float qx = std::abs(px - cx) - hx + radius;
    const float qy = std::abs(py - cy) - hy + radius;
    const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    // The first term handles points beyond the arc's centre and the second, which is negative,
    // points nearer the middle. At the middle of that box it gives 0 - 6 - 4 = -10.
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - radius;
}

// Unsigned distance; callers subtract half the line width. Clamping h makes points past an end
// measure to that end, which gives round caps, and a segment of no length counts as a single
// point.
inline float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 pa = p - a, ba = b - a;
    const float len2 = dot(ba, ba);
    const float h = len2 > 0 ? std::clamp(dot(pa, ba) / len2, 0.f, 1.f) : 0.f;
    return length(pa - ba * h);
}

// Signed distance to a closed polygon (negative inside by the even-odd rule).
float polygonDistance(std::span<const Vec2> v, Vec2 p) {
    // Squared distances are compared and the one root is taken at the end. The span must not be
    // empty; fillPolygon() makes sure of that.
    float d = dot(p - v[0], p - v[0]);
    bool inside = false;
    // j trails i by one and starts at the last point, so the closing edge is included without
    // repeating the first point.
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        const float len2 = dot(e, e);
        const float h = len2 > 0 ? std::clamp(dot(w, e) / len2, 0.f, 1.f) : 0.f;
        const Vec2 b = w - e * h;
        d = std::min(d, dot(b, b));
        // Each edge that a horizontal ray from p crosses flips the state. One comparison includes
        // its end and the other does not, so a vertex exactly at p.y is not counted for both edges
        // passing through it, and horizontal edges never count.
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
    }
    return (inside ? -1.f : 1.f) * std::sqrt(d);
}

// Needs at least one point, since the first one seeds the limits.
Rect boundsOf(std::span<const Vec2> pts) {
    float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
    for (Vec2 p : pts) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect grow(Rect r, float by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

// Premultiplied colour of a picture around (u, v) in its pixels; `fu`, `fv` are the footprint of
// one destination pixel: bilinear for enlargements, a box average for reductions.
struct Premul {
    // Averaging premultiplied values keeps the hidden colour of transparent pixels from tinting
    // the edges.
    float r = 0, g = 0, b = 0, a = 0;
};

inline Premul texel(const Image& img, int x, int y) {
    const std::uint32_t p = img.at(x, y);
    const float al = kUnit.v[pixel::a(p)];
    return {kUnit.v[pixel::r(p)] * al, kUnit.v[pixel::g(p)] * al, kUnit.v[pixel::b(p)] * al, al};
}

Premul sample(const Image& img, const Rect& src, float u, float v, float fu, float fv) {
    // Sampling is held to whole pixels of `src`, so nothing from outside the chosen part bleeds in
    // at its border. The image must not be empty, or the clamp limits would cross; drawSampled()
    // checks that.
    const int minX = std::clamp(int(std::floor(src.x)), 0, img.width() - 1);
    const int minY = std::clamp(int(std::floor(src.y)), 0, img.height() - 1);
    const int maxX = std::clamp(int(std::ceil(src.x + src.w)) - 1, minX, img.width() - 1);
    const int maxY = std::clamp(int(std::ceil(src.y + src.h)) - 1, minY, img.height() - 1);
    // The small tolerance lets a 1:1 copy with rounding errors take this branch instead of the box
    // average.
    if (fu <= 1.01f && fv <= 1.01f) {
        // Pixel centres lie at half positions, hence the shift. At 1:1, u = 3.5 becomes 3 with a
        // weight of 0 for the neighbour, so pixels come through unchanged.
        const float x = std::clamp(u - 0.5f, float(minX), float(maxX));
        const float y = std::clamp(v - 0.5f, float(minY), float(maxY));
        const int x0 = int(x), y0 = int(y);
        const int x1 = std::min(x0 + 1, maxX), y1 = std::min(y0 + 1, maxY);
        const float tx = x - x0, ty = y - y0;
        const Premul a = texel(img, x0, y0), b = texel(img, x1, y0), c = texel(img, x0, y1),
                     d = texel(img, x1, y1);
        auto mixp = [](const Premul& p, const Premul& q, float t) {
            return Premul{p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
                          p.a + (q.a - p.a) * t};
        };
        return mixp(mixp(a, b, tx), mixp(c, d, tx), ty);
    }
    // Takes whole source pixels under the footprint with equal weight: u = 5 with a footprint of 4
    // reads pixels 3 to 6. The clamps leave at least one pixel, so the division below is never by
    // zero.
    const int x0 = std::clamp(int(std::floor(u - fu / 2)), minX, maxX);
    const int x1 = std::clamp(int(std::ceil(u + fu / 2)) - 1, x0, maxX);
    const int y0 = std::clamp(int(std::floor(v - fv / 2)), minY, maxY);
    const int y1 = std::clamp(int(std::ceil(v + fv / 2)) - 1, y0, maxY);
    Premul sum;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const Premul t = texel(img, x, y);
            sum.r += t.r, sum.g += t.g, sum.b += t.b, sum.a += t.a;
        }
    const float n = float((x1 - x0 + 1) * (y1 - y0 + 1));
    return {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
}

}  // namespace

// ---------------------------------------------------------------- fills

Fill::Fill(Color c) : kind_(Kind::Solid), solid_(c) {}

// Keeps at most kMaxStops stops and drops the rest of the list. An empty list becomes one clear
// stop, because colorAt() reads the first stop without checking. The sort is stable, so two stops
// at the same place keep their order and make a hard change of colour.
void Fill::setStops(std::initializer_list<GradientStop> stops) {
    stopCount_ = 0;
    for (const GradientStop& s : stops) {
        if (stopCount_ == kMaxStops) break;
        stops_[stopCount_++] = s;
    }
    if (stopCount_ == 0) stops_[stopCount_++] = {0, Color::clear()};
    std::stable_sort(stops_.begin(), stops_.begin() + stopCount_,
                     [](const GradientStop& a, const GradientStop& b) { return a.at < b.at; });
}

Fill Fill::linear(Vec2 from, Vec2 to, std::initializer_list<GradientStop> stops) {
    Fill f;
    f.kind_ = Kind::Linear;
    f.origin_ = from;
    // The axis is the direction divided by its squared length, so a dot product gives the position
    // straight away. From y 6 to y 122 the axis is 1/116, and y 64 gives 58/116 = 0.5. If both
    // ends coincide the axis is zero and the whole fill takes the colour at position 0.
    const Vec2 d = to - from;
    const float len2 = dot(d, d);
    f.axis_ = len2 > 0 ? d * (1.f / len2) : Vec2{0, 0};
    f.setStops(stops);
    return f;
}

Fill Fill::linear(Vec2 from, Vec2 to, Color start, Color end) {
    return linear(from, to, {{0, start}, {1, end}});
}

Fill Fill::radial(Vec2 centre, float radius, std::initializer_list<GradientStop> stops) {
    Fill f;
    f.kind_ = Kind::Radial;
    f.origin_ = centre;
    // Keeps at() from dividing by zero for a gradient made without a size.
    f.radius_ = radius > 0 ? radius : 1e-3f;
    f.setStops(stops);
    return f;
}

Fill Fill::radial(Vec2 centre, float radius, Color inner, Color outer) {
    return radial(centre, radius, {{0, inner}, {1, outer}});
}

// Positions before the first stop or after the last take that stop's colour, so a gradient
// continues flat past its ends.
Color Fill::colorAt(float t) const {
    if (t <= stops_[0].at) return stops_[0].color;
    for (int i = 1; i < stopCount_; ++i) {
        if (t <= stops_[i].at) {
            const float span = stops_[i].at - stops_[i - 1].at;
            return lerp(stops_[i - 1].color, stops_[i].color, span > 0 ? (t - stops_[i - 1].at) / span : 1.f);
        }
    }
    return stops_[stopCount_ - 1].color;
}

Color Fill::at(Vec2 p) const {
    switch (kind_) {
        case Kind::Solid:
            return solid_;
        case Kind::Linear:
            return colorAt(dot(p - origin_, axis_));
        case Kind::Radial:
            return colorAt(length(p - origin_) / radius_);
    }
    return solid_;
}

// Moves a fill from drawing space to pixels. The axis holds one over a length, so it is divided by
// the scale where the radius is multiplied: at scale 2 the gradient is twice as long and its axis
// half as large.
Fill Fill::mapped(Vec2 offset, float scale) const {
    Fill f = *this;
    f.origin_ = offset + origin_ * scale;
    if (scale != 0) f.axis_ = axis_ * (1.f / scale);
    f.radius_ = radius_ * scale;
    return f;
}

// Multiplies the alphas already there, unlike the free withAlpha(), which replaces the alpha of a
// colour.
Fill Fill::withAlpha(float factor) const {
    Fill f = *this;
    f.solid_.a *= factor;
    for (int i = 0; i < stopCount_; ++i) f.stops_[i].color.a *= factor;
    return f;
}

// ---------------------------------------------------------------- painter set-up

Painter::Painter(Image& target) : target_(target) { resetClip(); }

// Replaces the transform instead of adding to it; inBox() is the way to nest one drawing space in
// another.
void Painter::setTransform(Vec2 offset, float scale) {
    offset_ = offset;
    scale_ = scale;
}

// The clip is stored in pixels using the transform of this moment, so later transforms do not move
// it. It replaces the previous clip and is not intersected with it.
void Painter::setClip(Rect r) {
    const Vec2 a = map({r.x, r.y});
    clip_ = {a.x, a.y, r.w * scale_, r.h * scale_};
}

void Painter::resetClip() { clip_ = {0, 0, float(target_.width()), float(target_.height())}; }

// The painter's own rasterizer comes before the shared one; the result is null when neither is
// set.
TextRasterizer* Painter::rasterizer() const { return text_ ? text_ : activeTextRasterizer(); }

Painter::PixelBounds Painter::clipBounds(Rect px) const {
    // Clamped before turning into integers, so shapes far off the picture stay harmless.
    const float w = float(target_.width()), h = float(target_.height());
    const float x0 = std::clamp(std::max(px.x, clip_.x), 0.f, w),
                y0 = std::clamp(std::max(px.y, clip_.y), 0.f, h);
    const float x1 = std::clamp(std::min(px.x + px.w, clip_.x + clip_.w), 0.f, w);
    const float y1 = std::clamp(std::min(px.y + px.h, clip_.y + clip_.h), 0.f, h);
    // Rounding goes outwards so that partly covered pixels are included, and x1 and y1 are
    // exclusive. When nothing is visible the end can be at or before the start: plain loops then
    // do nothing, but code that computes a size from these bounds must test for it first.
    PixelBounds b{int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1)), int(std::ceil(y1))};
    b.x0 = std::max(b.x0, 0), b.y0 = std::max(b.y0, 0);
    b.x1 = std::min(b.x1, target_.width()), b.y1 = std::min(b.y1, target_.height());
    return b;
}

void Painter::paintPixel(std::uint32_t& dst, Color c, float coverage) const {
    const float sa = std::clamp(c.a, 0.f, 1.f) * coverage * opacity_;
    // Returning here also guarantees that the Over case below has oa above 0 to divide by.
    if (sa <= 0.f) return;
    if (sa >= 1.f && blend_ == Blend::Over) {
        dst = pixel::make(toByte(c.r), toByte(c.g), toByte(c.b), 255u);
        return;
    }
    const float dr = kUnit.v[pixel::r(dst)], dg = kUnit.v[pixel::g(dst)], db = kUnit.v[pixel::b(dst)];
    const float da = kUnit.v[pixel::a(dst)];
    switch (blend_) {
        case Blend::Over: {
            // Colours are stored unpremultiplied, so each side is weighted by its alpha and the
            // sum divided by the new alpha. Half-opaque paint over a half-opaque pixel gives rest
            // 0.25 and oa 0.75, so the new colour counts for two thirds.
            const float rest = da * (1 - sa);
            const float oa = sa + rest;
            const float k = 1.f / oa;
            dst = pixel::make(toByte((c.r * sa + dr * rest) * k), toByte((c.g * sa + dg * rest) * k),
                              toByte((c.b * sa + db * rest) * k), toByte(oa));
            break;
        }
        case Blend::Add: {
            // Light adds up in premultiplied form. On an opaque pixel this is the old colour plus
            // the new one times its alpha, with toByte() holding the sum at full brightness.
            const float oa = std::min(1.f, da + sa);
            const float k = oa > 0 ? 1.f / oa : 0.f;
            dst = pixel::make(toByte((dr * da + c.r * sa) * k), toByte((dg * da + c.g * sa) * k),
                              toByte((db * da + c.b * sa) * k), toByte(oa));
            break;
        }
        case Blend::Erase:
            // Only the alpha of the paint matters here; the pixel keeps its colour and becomes
            // more transparent.
            dst = pixel::make(pixel::r(dst), pixel::g(dst), pixel::b(dst), toByte(da * (1 - sa)));
            break;
    }
}

// Paints every pixel near `bounds` (pixel space) by its distance to the shape, in pixels.
// The picture is walked in 8 x 8 blocks: one distance at a block's centre tells whether the whole
// block is outside the shape or inside it, which spares most per-pixel work. That needs a
// distance that changes no faster than `slope` times the distance moved.
template <class Distance>
void Painter::cover(Rect bounds, const Fill& fill, Distance&& distance, float slope) {
    // Half the ramp lies outside the outline, so the bounds grow by half the feather, plus a pixel
    // for rounding.
    const PixelBounds b = clipBounds(grow(bounds, feather_ / 2 + 1));
    if (b.x0 >= b.x1 || b.y0 >= b.y1) return;
    // Fills arrive in drawing space while the loop works in pixels.
    const Fill f = fill.mapped(offset_, scale_);
    const bool solid = f.isSolid();
    const Color solidColor = solid ? f.at({0, 0}) : Color{};
    const float invFeather = 1.f / feather_;
    const bool soft = feather_ > 1.5f;
    constexpr int kBlock = 8;
    // The greatest amount by which the distance can differ between a block's centre and its
    // pixels, plus half the ramp. With slope 1 and feather 1 it is about 6.66 pixels. Too small a
    // slope for a distance function would leave square holes or hard blocks in the shape.
    const float reach = (kBlock * 0.7072f + 0.5f) * slope + feather_ / 2;
    for (int by = b.y0; by < b.y1; by += kBlock) {
        const int ey = std::min(by + kBlock, b.y1);
        for (int bx = b.x0; bx < b.x1; bx += kBlock) {
            const int ex = std::min(bx + kBlock, b.x1);
            // Blocks cut short at the right or bottom are still tested at their full centre, which
            // holds because their pixels are part of the full block.
            const float dc = distance(bx + kBlock / 2.f, by + kBlock / 2.f);
            if (dc > reach) continue;
            const bool inside = dc < -reach;
            for (int y = by; y < ey; ++y) {
                std::uint32_t* row = target_.pixels() + std::size_t(y) * target_.width();
                const float py = y + 0.5f;
                for (int x = bx; x < ex; ++x) {
                    const float px = x + 0.5f;
                    float cov = 1;
                    if (!inside) {
                        // Coverage is 0.5 on the outline and reaches 1 half a feather inside and 0
                        // half a feather outside. The feather therefore must not be zero.
                        cov = std::clamp(0.5f - distance(px, py) * invFeather, 0.f, 1.f);
                        if (cov <= 0.f) continue;
                        // Wide ramps are eased at both ends so that soft shadows have no visible
                        // start or stop; one-pixel edges stay linear.
                        if (soft) cov = cov * cov * (3 - 2 * cov);
                    }
                    paintPixel(row[x], solid ? solidColor : f.at({px, py}), cov);
                }
            }
        }
    }
}

// ---------------------------------------------------------------- shapes

void Painter::clear(Color c) {
    // Overwrites the whole picture and takes no notice of clip, transform, opacity or blend mode.
    std::fill(target_.pixels(), target_.pixels() + std::size_t(target_.width()) * target_.height(),
              Image::pack(c));
}

void Painter::fillRect(Rect r, const Fill& fill) { fillRoundRect(r, 0, fill); }

void Painter::fillRoundRect(Rect r, float radius, const Fill& fill) {
    const Vec2 a = map({r.x, r.y});
    const float w = std::abs(r.w * scale_), h = std::abs(r.h * scale_);
    const float hx = w / 2, hy = h / 2, cx = a.x + hx, cy = a.y + hy;
    // A radius larger than half the shorter side is cut to that half, so a 40 x 20 box with radius
    // 30 gets 10 and becomes a pill.
    const float rad = std::clamp(radius * scale_, 0.f, std::min(hx, hy));
    cover({a.x, a.y, w, h}, fill,
          [=](float px, float py) { return roundBoxDistance(px, py, cx, cy, hx, hy, rad); });
}

void Painter::strokeRoundRect(Rect r, float radius, float width, const Fill& fill) {
    const Vec2 a = map({r.x, r.y});
    const float w = std::abs(r.w * scale_), h = std::abs(r.h * scale_);
    const float hx = w / 2, hy = h / 2, cx = a.x + hx, cy = a.y + hy;
    const float rad = std::clamp(radius * scale_, 0.f, std::min(hx, hy));
    // The stroke reaches half its width to each side of the outline. To keep it inside a filled
    // shape, callers inset the box by that half.
    const float half = width * scale_ / 2;
    cover(grow({a.x, a.y, w, h}, half), fill,
          [=](float px, float py) { return std::abs(roundBoxDistance(px, py, cx, cy, hx, hy, rad)) - half; });
}

void Painter::fillCircle(Vec2 centre, float radius, const Fill& fill) {
    const Vec2 c = map(centre);
    const float rad = radius * scale_;
    cover({c.x - rad, c.y - rad, 2 * rad, 2 * rad}, fill, [=](float px, float py) {
        const float dx = px - c.x, dy = py - c.y;
        return std::sqrt(dx * dx + dy * dy) - rad;
    });
}

void Painter::strokeCircle(Vec2 centre, float radius, float width, const Fill& fill) {
    const Vec2 c = map(centre);
    const float rad = radius * scale_, half = width * scale_ / 2;
    const float outer = rad + half;
    // The ring lies between radius - width / 2 and radius + width / 2, so the bounds need the
    // outer of these.
    cover({c.x - outer, c.y - outer, 2 * outer, 2 * outer}, fill, [=](float px, float py) {
        const float dx = px - c.x, dy = py - c.y;
        return std::abs(std::sqrt(dx * dx + dy * dy) - rad) - half;
    });
}

void Painter::fillEllipse(Vec2 centre, Vec2 radii, const Fill& fill, float rotationDegrees) {
    const Vec2 c = map(centre);
    // Very small radii are raised because the distance below divides by their squares.
    const float rx = std::max(radii.x * scale_, 1e-3f), ry = std::max(radii.y * scale_, 1e-3f);
    const float rad = rotationDegrees * kPi / 180.f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    // A square built on the longer radius holds the ellipse at whatever rotation.
    const float extent = std::max(rx, ry);
    cover(
        {c.x - extent, c.y - extent, 2 * extent, 2 * extent}, fill,
        [=](float px, float py) {
            const float dx = px - c.x, dy = py - c.y;
            // Turns the pixel back into the ellipse's own axes, so the formula needs no rotation.
            const float lx = dx * cs + dy * sn, ly = -dx * sn + dy * cs;
            // An estimate of the distance, exact for circles: with radius 10 and a point 12 away,
            // k0 is 1.2 and k1 is 0.12, giving 2. For long ellipses it can change faster than a
            // true distance, so cover() is given a slope of 2.
            const float k0 = std::sqrt((lx / rx) * (lx / rx) + (ly / ry) * (ly / ry));
            const float k1 =
                std::sqrt((lx / (rx * rx)) * (lx / (rx * rx)) + (ly / (ry * ry)) * (ly / (ry * ry)));
            // At the exact centre k1 is zero; the distance there is the shorter radius, inwards.
            if (k1 <= 0) return -std::min(rx, ry);
            return k0 * (k0 - 1) / k1;
        },
        2.f);
}

void Painter::fillPolygon(std::span<const Vec2> points, const Fill& fill) {
    // Fewer than three points have no area, and this also keeps empty lists, such as arrowPoints()
    // may return, away from boundsOf().
    if (points.size() < 3) return;
    std::vector<Vec2> px(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) px[i] = map(points[i]);
    cover(boundsOf(px), fill, [&](float x, float y) { return polygonDistance(px, {x, y}); });
}

// Each segment marks its own neighbourhood in a coverage buffer, keeping the strongest value, so
// joints are painted once and long curves cost no more than their length.
void Painter::strokePolyline(std::span<const Vec2> points, float width, const Fill& fill, bool closed) {
    if (points.size() < 2) return;
    std::vector<Vec2> px(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) px[i] = map(points[i]);
    const float half = width * scale_ / 2;
    const float margin = half + feather_ / 2 + 1;
    const PixelBounds b = clipBounds(grow(boundsOf(px), margin));
    // Must come before the buffer is made, as empty bounds could give it a negative size.
    if (b.x0 >= b.x1 || b.y0 >= b.y1) return;
    const int bw = b.x1 - b.x0;
    std::vector<float> coverage(std::size_t(bw) * (b.y1 - b.y0), 0.f);
    const float invFeather = 1.f / feather_;
    const bool soft = feather_ > 1.5f;
    // A closed line has one more segment, from the last point back to the first; the modulo below
    // picks that first point.
    const std::size_t segments = closed ? px.size() : px.size() - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const Vec2 a = px[i], e = px[(i + 1) % px.size()];
        // Limits each segment to the visible bounds before the conversion to int, so far-off
        // points neither overflow nor index outside the buffer.
        auto spanX = [&](float v) { return std::clamp(v, float(b.x0), float(b.x1)); };
        auto spanY = [&](float v) { return std::clamp(v, float(b.y0), float(b.y1)); };
        const int x0 = int(std::floor(spanX(std::min(a.x, e.x) - margin)));
        const int x1 = int(std::ceil(spanX(std::max(a.x, e.x) + margin)));
        const int y0 = int(std::floor(spanY(std::min(a.y, e.y) - margin)));
        const int y1 = int(std::ceil(spanY(std::max(a.y, e.y) + margin)));
        for (int y = y0; y < y1; ++y) {
            float* row = coverage.data() + std::size_t(y - b.y0) * bw;
            for (int x = x0; x < x1; ++x) {
                float cov = std::clamp(
                    0.5f - (segmentDistance({x + 0.5f, y + 0.5f}, a, e) - half) * invFeather, 0.f, 1.f);
                if (soft) cov = cov * cov * (3 - 2 * cov);
                // Taking the maximum instead of blending keeps a translucent stroke even where
                // segments meet or cross.
                row[x - b.x0] = std::max(row[x - b.x0], cov);
            }
        }
    }
    const Fill f = fill.mapped(offset_, scale_);
    for (int y = b.y0; y < b.y1; ++y) {
        std::uint32_t* row = target_.pixels() + std::size_t(y) * target_.width();
        const float* cov = coverage.data() + std::size_t(y - b.y0) * bw;
        for (int x = b.x0; x < b.x1; ++x)
            if (cov[x - b.x0] > 0) paintPixel(row[x], f.at({x + 0.5f, y + 0.5f}), cov[x - b.x0]);
    }
}

void Painter::line(Vec2 from, Vec2 to, float width, const Fill& fill) {
    const Vec2 a = map(from), b = map(to);
    const float half = width * scale_ / 2;
    const Rect r{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    // Both ends are round and reach half the width past the given points; equal points draw a dot.
    cover(grow(r, half), fill, [=](float x, float y) { return segmentDistance({x, y}, a, b) - half; });
}

void Painter::arc(Vec2 centre, float radius, float width, float fromDegrees, float toDegrees,
                  const Fill& fill) {
    // The order of the two angles does not matter. A span of a full turn or more becomes a plain
    // circle, which has no end caps.
    if (toDegrees < fromDegrees) std::swap(fromDegrees, toDegrees);
    if (toDegrees - fromDegrees >= 360.f) {
        strokeCircle(centre, radius, width, fill);
        return;
    }
    const Vec2 c = map(centre);
    const float rad = radius * scale_, half = width * scale_ / 2;
    const float a0 = fromDegrees * kPi / 180.f, a1 = toDegrees * kPi / 180.f;
    const Vec2 e0 = c + Vec2{std::cos(a0), std::sin(a0)} * rad,
               e1 = c + Vec2{std::cos(a1), std::sin(a1)} * rad;
    // Angles are compared with the middle of the arc, so one test against half the span covers
    // both ends.
    const float mid = (a0 + a1) / 2, halfSpan = (a1 - a0) / 2;
    const float outer = rad + half;
    cover({c.x - outer, c.y - outer, 2 * outer, 2 * outer}, fill, [=](float x, float y) {
        const float dx = x - c.x, dy = y - c.y;
        const float ring = std::abs(std::sqrt(dx * dx + dy * dy) - rad) - half;
        // This value is never larger than the distance to the arc's ends, so returning it early
        // cannot make cover() skip a block that it should paint.
        if (ring > 2 * half + 16) return ring;  // far from the ring: close enough, and no angle needed
        float ang = std::atan2(dy, dx) - mid;
        // Brings the difference into -180 to 180 degrees so that arcs may pass the wrap point. For
        // an arc from 300 to 420 the middle is 360, and a pixel at angle 0 gives -360, which
        // becomes 0 and counts as inside.
        ang = std::remainder(ang, 2 * kPi);
        if (std::abs(ang) <= halfSpan) return ring;
        // Outside the span the nearer end point decides, which gives the arc round caps.
        return std::min(length(Vec2{x, y} - e0), length(Vec2{x, y} - e1)) - half;
    });
}

void Painter::glow(Vec2 centre, float radius, Color color) {
    const Vec2 c = map(centre);
    const float rad = radius * scale_;
    if (rad <= 0) return;
    const PixelBounds b = clipBounds({c.x - rad, c.y - rad, 2 * rad, 2 * rad});
    const float inv = 1.f / rad;
    for (int y = b.y0; y < b.y1; ++y) {
        std::uint32_t* row = target_.pixels() + std::size_t(y) * target_.width();
        const float dy = (y + 0.5f - c.y) * inv;
        for (int x = b.x0; x < b.x1; ++x) {
            const float dx = (x + 0.5f - c.x) * inv;
            // Squaring t makes the light fade smoothly to nothing at the rim: halfway out t is
            // 0.75 and the strength 0.5625. The feather plays no part here.
            const float t = 1.f - (dx * dx + dy * dy);
            if (t <= 0) continue;
            paintPixel(row[x], color, t * t);
        }
    }
}

void Painter::dropShadow(Rect r, float radius, Vec2 offset, float blur, Color color) {
    const float keep = feather_;
    // The shadow is the same shape with a wide feather, so a blur of 10 at scale 1 spreads 5
    // pixels outside the outline and 5 inside. Call this before drawing the shape that casts it,
    // or the shadow covers the shape.
    setFeather(std::max(1.f, blur * scale_));
    fillRoundRect({r.x + offset.x, r.y + offset.y, r.w, r.h}, radius, color);
    feather_ = keep;
}

void Painter::shade(Rect r, const std::function<Color(Vec2)>& shader) {
    const Vec2 a = map({r.x, r.y});
    const PixelBounds b = clipBounds({a.x, a.y, r.w * scale_, r.h * scale_});
    const float inv = 1.f / scale_;
    for (int y = b.y0; y < b.y1; ++y) {
        std::uint32_t* row = target_.pixels() + std::size_t(y) * target_.width();
        // Undoes the transform, so the shader sees pixel centres in drawing space; the scale must
        // not be zero. Coverage is always full, which leaves smooth edges to the shader.
        const float py = (y + 0.5f - offset_.y) * inv;
        for (int x = b.x0; x < b.x1; ++x) paintPixel(row[x], shader({(x + 0.5f - offset_.x) * inv, py}), 1.f);
    }
}

// ---------------------------------------------------------------- pictures and text

template <class Sample>
void Painter::drawSampled(const Image& image, Rect dstPx, Sample&& sampleAt) {
    // Callers divide by the target size before calling, so a zero size gives them an infinite
    // footprint; returning here means it is never used.
    if (image.width() <= 0 || image.height() <= 0 || dstPx.w == 0 || dstPx.h == 0) return;
    const PixelBounds b = clipBounds(dstPx);
    for (int y = b.y0; y < b.y1; ++y) {
        std::uint32_t* row = target_.pixels() + std::size_t(y) * target_.width();
        for (int x = b.x0; x < b.x1; ++x) sampleAt(row[x], x + 0.5f, y + 0.5f);
    }
}

void Painter::drawImage(const Image& image, Rect dst, Color tint) {
    const Vec2 a = map({dst.x, dst.y});
    const Rect px{a.x, a.y, dst.w * scale_, dst.h * scale_};
    const Rect src{0, 0, float(image.width()), float(image.height())};
    // The number of source pixels under one target pixel: a 200-pixel picture drawn 50 wide gives
    // 4, which makes sample() average instead of interpolate.
    const float fu = src.w / px.w, fv = src.h / px.h;
    drawSampled(image, px, [&](std::uint32_t& d, float x, float y) {
        const Premul s = sample(image, src, (x - px.x) * fu, (y - px.y) * fv, fu, fv);
        if (s.a <= 0) return;
        // The sample is premultiplied, so its colour is divided by its alpha before tinting. The
        // sample's alpha goes in as coverage and is multiplied by the tint's.
        paintPixel(d, {s.r / s.a * tint.r, s.g / s.a * tint.g, s.b / s.a * tint.b, tint.a}, s.a);
    });
}

void Painter::drawMask(const Image& mask, Rect dst, const Fill& fill) {
    const Vec2 a = map({dst.x, dst.y});
    const Rect px{a.x, a.y, dst.w * scale_, dst.h * scale_};
    const Rect src{0, 0, float(mask.width()), float(mask.height())};
    const float fu = src.w / px.w, fv = src.h / px.h;
    const Fill f = fill.mapped(offset_, scale_);
    drawSampled(mask, px, [&](std::uint32_t& d, float x, float y) {
        const Premul s = sample(mask, src, (x - px.x) * fu, (y - px.y) * fv, fu, fv);
        // Only the mask's alpha counts; its own colours are ignored and the fill supplies the
        // colour.
        if (s.a > 0) paintPixel(d, f.at({x, y}), s.a);
    });
}

// Renders text and finds the box it is placed by.
ImagePtr Painter::renderText(std::string_view utf8, const TextStyle& style, Rect& ink) {
    // Set before the checks, so a picture drawn while there is no rasterizer is still marked as
    // using text. Without that, the catalogue would not redraw it when a rasterizer arrives.
    askedForText_ = true;
    TextRasterizer* r = rasterizer();
    if (!r || utf8.empty()) return nullptr;
    // Rendered at its final pixel size, so text in a scaled drawing space stays sharp instead of
    // being enlarged afterwards.
    ImagePtr img = r->render(utf8, std::max(1, int(std::lround(style.size * scale_))), style.bold);
    if (!img || img->width() <= 0 || img->height() <= 0) return nullptr;
    int x0 = img->width(), y0 = img->height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img->height(); ++y)
        for (int x = 0; x < img->width(); ++x)
            if (pixel::a(img->at(x, y)) > 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    // x1 is still -1 when every pixel is transparent, as for a string of spaces; that counts as no
    // text.
    if (x1 < 0) return nullptr;
    // Across, the ink is centred; up and down the whole line box is, so that words with and
    // without descenders share a baseline.
    ink = {float(x0), 0, float(x1 - x0 + 1), float(img->height())};
    return img;
}

Vec2 Painter::measureText(std::string_view utf8, const TextStyle& style) {
    Rect ink;
    if (!renderText(utf8, style, ink)) return {0, 0};
    // Converts back to drawing units and applies the same width limit as text(). Ink 300 wide and
    // 80 high with a limit of 240 measures 240 by 64.
    float w = ink.w / scale_, h = ink.h / scale_;
    if (style.maxWidth > 0 && w > style.maxWidth) {
        h *= style.maxWidth / w;
        w = style.maxWidth;
    }
    return {w, h};
}

bool Painter::text(std::string_view utf8, Vec2 centre, const TextStyle& style) {
    Rect ink;
    ImagePtr img = renderText(utf8, style, ink);
    // False tells the caller that nothing was drawn: no rasterizer, an empty string or no visible
    // ink.
    if (!img) return false;
    float shrink = 1;
    // Width and height shrink together, so letters keep their shape: 400 pixels of ink with a
    // limit of 240 at scale 1 gives 0.6.
    if (style.maxWidth > 0 && ink.w > style.maxWidth * scale_) shrink = style.maxWidth * scale_ / ink.w;
    const Vec2 c = map(centre);
    const float w = ink.w * shrink, h = ink.h * shrink;
    const Rect dst{c.x - w / 2, c.y - h / 2, w, h};
    const Vec2 keepOffset = offset_;
    const float keepScale = scale_;
    setTransform({0, 0}, 1);  // the layers below are placed in pixels

    // Draws the ink box of `layer` (which may carry a blur margin) at `at`.
    auto layer = [&](const Image& source, int margin, Rect at, const Fill& fill) {
        // A blurred layer has `margin` extra pixels on each side, so its ink starts at ink.x +
        // margin. Stepping back by the margin to include the blur lands on ink.x again, which is
        // why no margin is added to the origin.
        const Rect src{ink.x, ink.y, ink.w + 2 * margin, ink.h + 2 * margin};
        const Rect px{at.x - margin * shrink, at.y - margin * shrink, src.w * shrink, src.h * shrink};
        const float fu = src.w / px.w, fv = src.h / px.h;
        const Fill f = fill;
        drawSampled(source, px, [&](std::uint32_t& d, float x, float y) {
            const Premul s = sample(source, src, src.x + (x - px.x) * fu, src.y + (y - px.y) * fv, fu, fv);
            if (s.a > 0) paintPixel(d, f.at({x, y}), s.a);
        });
    };
    if (style.glow.a > 0 && style.glowRadius > 0) {
        // The blur is made before the text is shrunk, so its radius is divided by the shrink: a
        // glow of 12 on text shrunk to 0.5 is blurred by 24 and shows as 12.
        const int radius = std::max(1, int(std::lround(style.glowRadius * keepScale / shrink)));
        ImagePtr blurred = blurredAlpha(*img, radius, 2 * radius);
        layer(*blurred, 2 * radius, dst, style.glow);
    }
    if (style.shadow.a > 0) {
        const Vec2 o = style.shadowOffset * keepScale;
        const Rect at{dst.x + o.x, dst.y + o.y, w, h};
        if (style.shadowBlur > 0) {
            const int radius = std::max(1, int(std::lround(style.shadowBlur * keepScale / shrink)));
            layer(*blurredAlpha(*img, radius, 2 * radius), 2 * radius, at, style.shadow);
        } else {
            layer(*img, 0, at, style.shadow);
        }
    }
    if (style.outline.a > 0 && style.outlineWidth > 0) {
        const float o = style.outlineWidth * keepScale;
        // The outline is twelve copies of the text set 30 degrees apart on a circle. They overlap,
        // so a translucent outline comes out denser than its alpha says.
        for (int i = 0; i < 12; ++i) {
            const float ang = i * kPi / 6;
            layer(*img, 0, {dst.x + std::cos(ang) * o, dst.y + std::sin(ang) * o, w, h}, style.outline);
        }
    }
    // The caller's transform has to be back before the face's gradient is mapped with it. The
    // layers so far use plain colours, which need no mapping.
    setTransform(keepOffset, keepScale);
    // The face takes its fill in drawing space, so gradients line up with the shapes around it.
    const Fill face = style.fill.mapped(offset_, scale_);
    setTransform({0, 0}, 1);
    layer(*img, 0, dst, face);
    setTransform(keepOffset, keepScale);
    return true;
}

// Returns a white picture that carries the blurred alpha and is larger than the input by `margin`
// on each side. The margin must hold the spread: radius 12 gives three passes of 6, reaching 18
// pixels, and text() allows 24.
ImagePtr blurredAlpha(const Image& image, int radius, int margin) {
    const int w = image.width() + 2 * margin, h = image.height() + 2 * margin;
    std::vector<float> a(std::size_t(w) * h, 0.f), tmp(a.size());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            a[std::size_t(y + margin) * w + x + margin] = kUnit.v[pixel::a(image.at(x, y))];
    const int rr = std::max(1, radius / 2);  // three passes of half the radius spread about `radius`
    // Averages 2 * rr + 1 neighbours along rows or columns. `from` and `to` must be different
    // buffers, because values already passed are read again when they leave the window.
    auto pass = [&](std::vector<float>& from, std::vector<float>& to, bool horizontal) {
        const int len = horizontal ? w : h, lines = horizontal ? h : w;
        const float norm = 1.f / float(2 * rr + 1);
        for (int l = 0; l < lines; ++l) {
            auto at = [&](int i) -> float& {
                return horizontal ? from[std::size_t(l) * w + i] : from[std::size_t(i) * w + l];
            };
            auto out = [&](int i) -> float& {
                return horizontal ? to[std::size_t(l) * w + i] : to[std::size_t(i) * w + l];
            };
            float sum = 0;
            // Positions outside the picture count as transparent, and the divisor stays the same,
            // so the blur fades out near the edges.
            for (int i = -rr; i <= rr; ++i) sum += (i >= 0 && i < len) ? at(i) : 0.f;
            for (int i = 0; i < len; ++i) {
                out(i) = sum * norm;
                // Sliding the window costs one addition and one subtraction however wide it is.
                // With rr = 2, after position 5 is written, 8 enters and 3 leaves.
                const int add = i + rr + 1, sub = i - rr;
                if (add < len) sum += at(add);
                if (sub >= 0) sum -= at(sub);
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        // Rows go into tmp and columns come back into `a`, so `a` holds the result after each
        // round. Repeated box averages come close to a Gaussian blur.
        pass(a, tmp, true);
        pass(tmp, a, false);
    }
    auto out = std::make_shared<Image>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out->set(x, y, pixel::make(255, 255, 255, toByte(a[std::size_t(y) * w + x])));
    return out;
}

// ---------------------------------------------------------------- outlines and colours

std::vector<Vec2> starPoints(Vec2 centre, float outer, float inner, int points, float rotationDegrees) {
    std::vector<Vec2> v;
    for (int i = 0; i < 2 * points; ++i) {
        // Tips and notches alternate, starting with a tip at the given rotation. Zero points right
        // and -90 points up, since y grows downwards.
        const float ang = (rotationDegrees + i * 180.f / points) * kPi / 180.f;
        const float r = i % 2 == 0 ? outer : inner;
        v.push_back(centre + Vec2{std::cos(ang), std::sin(ang)} * r);
    }
    return v;
}

std::vector<Vec2> regularPolygon(Vec2 centre, float radius, int sides, float rotationDegrees) {
    std::vector<Vec2> v;
    for (int i = 0; i < sides; ++i) {
        const float ang = (rotationDegrees + i * 360.f / sides) * kPi / 180.f;
        v.push_back(centre + Vec2{std::cos(ang), std::sin(ang)} * radius);
    }
    return v;
}

std::vector<Vec2> diamondPoints(Vec2 c, Vec2 h) {
    // `h` holds half sizes; the points go top, right, bottom, left.
    return {{c.x, c.y - h.y}, {c.x + h.x, c.y}, {c.x, c.y + h.y}, {c.x - h.x, c.y}};
}

std::vector<Vec2> arrowPoints(Vec2 tail, Vec2 head, float shaftWidth, float headWidth, float headLength) {
    const Vec2 d = head - tail;
    const float len = length(d);
    // Without a length there is no direction, so the list is empty and fillPolygon() draws
    // nothing.
    if (len <= 0) return {};
    const Vec2 u = d * (1 / len), n{-u.y, u.x};
    // The head is limited to the arrow's whole length, so a short arrow becomes all head and its
    // neck does not fall behind the tail. From (0, 0) to (10, 0) with a head of 4, the neck is at
    // (6, 0).
    const Vec2 neck = head - u * std::min(headLength, len);
    const float s = shaftWidth / 2, hw = headWidth / 2;
    return {tail + n * s, neck + n * s, neck + n * hw, head, neck - n * hw, neck - n * s, tail - n * s};
}

std::vector<Vec2> bezier(Vec2 a, Vec2 b, Vec2 c, Vec2 d, int steps) {
    std::vector<Vec2> pts;
    steps = std::max(steps, 1);
    // Gives steps + 1 points including both ends, so curves that share an end point join without a
    // gap.
    for (int i = 0; i <= steps; ++i) {
        const float t = float(i) / steps, u = 1 - t;
        pts.push_back(a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t));
    }
    return pts;
}

std::vector<Vec2> rotated(std::vector<Vec2> points, Vec2 centre, float degrees) {
    const float rad = degrees * kPi / 180.f, cs = std::cos(rad), sn = std::sin(rad);
    for (Vec2& p : points) {
        const Vec2 d = p - centre;
        // Positive degrees turn x towards y, which is clockwise on screen. The points were taken
        // by value, so the caller's list is unchanged.
        p = centre + Vec2{d.x * cs - d.y * sn, d.x * sn + d.y * cs};
    }
    return points;
}

void inBox(Painter& p, Vec2 topLeft, float size, const std::function<void(Painter&)>& paint) {
    const Vec2 keepOffset = p.offset();
    const float keepScale = p.scale();
    // Builds on the current transform, so boxes can be nested. From the identity, a box at (10,
    // 22) of size 136 has scale 1.36 and puts design point (50, 50) at (78, 90). The box does not
    // clip, so a drawing may reach past it.
    p.setTransform(keepOffset + topLeft * keepScale, keepScale * size / 100.f);
    paint(p);
    p.setTransform(keepOffset, keepScale);
}

TextRasterizer* activeTextRasterizer() { return activeText.load(); }
// Only the pointer is exchanged atomically. The caller has to keep the rasterizer alive until
// drawings that may have read it have finished.
void setActiveTextRasterizer(TextRasterizer* text) { activeText.store(text); }

Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
Color mix(Color a, Color b, float t) { return lerp(a, b, t); }
Color lighter(Color c, float t) {
    return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}
// The counterpart towards black: t = 0 changes nothing and t = 1 gives black with the same alpha.
Color darker(Color c, float t) { return {c.r * (1 - t), c.g * (1 - t), c.b * (1 - t), c.a}; }

}  // namespace tf::art
