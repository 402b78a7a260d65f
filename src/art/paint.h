#pragma once
// Anti-aliased drawing on a picture: the toolbox every sprite of the game is drawn with.
// Shapes are measured by their signed distance to each pixel centre, which gives smooth edges,
// strokes and soft shadows from one rule.
#include <array>
#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/math.h"
#include "platform/ui/image.h"

namespace tf::art {

struct GradientStop {
    float at;  // 0 at the gradient's start, 1 at its end
    Color color;
};

// The colour a covered pixel takes: one colour, or a linear or radial gradient. Points are in the
// painter's drawing space (see Painter::setTransform).
class Fill {
public:
    Fill(Color c);  // NOLINT: a plain colour is the common fill
    static Fill linear(Vec2 from, Vec2 to, std::initializer_list<GradientStop> stops);
    static Fill linear(Vec2 from, Vec2 to, Color start, Color end);
    static Fill radial(Vec2 centre, float radius, std::initializer_list<GradientStop> stops);
    static Fill radial(Vec2 centre, float radius, Color inner, Color outer);

    Color at(Vec2 p) const;
    bool isSolid() const { return kind_ == Kind::Solid; }
    Fill mapped(Vec2 offset, float scale) const;  // the same fill in another space
    Fill withAlpha(float factor) const;

private:
    enum class Kind { Solid, Linear, Radial };
    static constexpr int kMaxStops = 8;
    Fill() = default;
    void setStops(std::initializer_list<GradientStop> stops);
    Color colorAt(float t) const;

    Kind kind_ = Kind::Solid;
    Color solid_;
    Vec2 origin_, axis_;  // linear: start and (end - start) / |end - start|^2; radial: centre
    float radius_ = 1;
    std::array<GradientStop, kMaxStops> stops_{};
    int stopCount_ = 0;
};

enum class Blend {
    Over,   // paint covers what is below
    Add,    // paint adds light
    Erase,  // paint removes coverage (cuts holes)
};

struct TextStyle {
    int size = 32;  // pixel size asked of the rasterizer (before the painter's scale)
    bool bold = true;
    Fill fill = Color::white();
    float maxWidth = 0;  // text wider than this (drawing units) is shrunk to fit; 0: no limit
    Color shadow{0, 0, 0, 0};
    Vec2 shadowOffset{0, 2};
    float shadowBlur = 0;  // pixels
    Color outline{0, 0, 0, 0};
    float outlineWidth = 0;  // drawing units
    Color glow{0, 0, 0, 0};
    float glowRadius = 0;  // pixels
};

class Painter {
public:
    explicit Painter(Image& target);

    Image& image() { return target_; }
    int width() const { return target_.width(); }
    int height() const { return target_.height(); }

    // Drawing space: a point p lands on pixel offset + p * scale; lengths scale alike.
    void setTransform(Vec2 offset, float scale);
    void resetTransform() { setTransform({0, 0}, 1); }
    Vec2 offset() const { return offset_; }
    float scale() const { return scale_; }
    // Every colour's alpha is multiplied by this.
    void setOpacity(float opacity) { opacity_ = opacity; }
    float opacity() const { return opacity_; }
    // Width of the edge ramp in pixels: 1 is a crisp anti-aliased edge, more is a soft one.
    void setFeather(float pixels) { feather_ = pixels < 1 ? 1 : pixels; }
    void setBlend(Blend blend) { blend_ = blend; }
    // Limits painting to a rectangle in drawing space.
    void setClip(Rect r);
    void resetClip();
    // Text comes from the rasterizer set for the art catalogue unless one is given here.
    void setTextRasterizer(TextRasterizer* text) { text_ = text; }
    // Whether any text was asked for, drawn or not: such pictures change once text is available.
    bool askedForText() const { return askedForText_; }

    void clear(Color c);
    void fillRect(Rect r, const Fill& fill);
    void fillRoundRect(Rect r, float radius, const Fill& fill);
    void strokeRoundRect(Rect r, float radius, float width, const Fill& fill);
    void fillCircle(Vec2 centre, float radius, const Fill& fill);
    void strokeCircle(Vec2 centre, float radius, float width, const Fill& fill);
    void fillEllipse(Vec2 centre, Vec2 radii, const Fill& fill, float rotationDegrees = 0);
    void fillPolygon(std::span<const Vec2> points, const Fill& fill);
    // Outline through the points with round joins.
    void strokePolyline(std::span<const Vec2> points, float width, const Fill& fill, bool closed);
    void line(Vec2 from, Vec2 to, float width, const Fill& fill);  // round caps
    // Part of a ring. Angles in degrees, clockwise from three o'clock (y points down).
    void arc(Vec2 centre, float radius, float width, float fromDegrees, float toDegrees, const Fill& fill);
    // Soft light: full colour at the centre, nothing at `radius`.
    void glow(Vec2 centre, float radius, Color color);
    // A blurred, offset copy of a rounded rectangle's shape.
    void dropShadow(Rect r, float radius, Vec2 offset, float blur, Color color);
    // Paints each pixel of `r` with the colour `shader` gives for its centre in drawing space.
    void shade(Rect r, const std::function<Color(Vec2)>& shader);

    // Draws text centred on `centre` (across by its ink, up and down by its line). Returns false,
    // drawing nothing, without a rasterizer.
    bool text(std::string_view utf8, Vec2 centre, const TextStyle& style);
    // Width of the ink and height of the line in drawing units, or {0, 0} without a rasterizer.
    Vec2 measureText(std::string_view utf8, const TextStyle& style);

    // Draws a picture into a rectangle in drawing space, filtered, tinted.
    void drawImage(const Image& image, Rect dst, Color tint = Color::white());
    // Paints `fill` through a picture's alpha, e.g. text or a blurred shape.
    void drawMask(const Image& mask, Rect dst, const Fill& fill);

private:
    struct PixelBounds {
        int x0, y0, x1, y1;
    };
    template <class Distance>
    void cover(Rect bounds, const Fill& fill, Distance&& distance, float slope = 1.f);
    void paintPixel(std::uint32_t& dst, Color c, float coverage) const;
    PixelBounds clipBounds(Rect pixelRect) const;
    Vec2 map(Vec2 p) const { return offset_ + p * scale_; }
    TextRasterizer* rasterizer() const;
    ImagePtr renderText(std::string_view utf8, const TextStyle& style, Rect& ink);
    template <class Sample>
    void drawSampled(const Image& image, Rect dst, Sample&& sample);

    Image& target_;
    Vec2 offset_{0, 0};
    float scale_ = 1;
    float opacity_ = 1;
    float feather_ = 1;
    Blend blend_ = Blend::Over;
    Rect clip_;
    TextRasterizer* text_ = nullptr;
    bool askedForText_ = false;
};

// Outlines in drawing space; angles in degrees, clockwise from three o'clock.
std::vector<Vec2> starPoints(Vec2 centre, float outer, float inner, int points, float rotationDegrees = -90);
std::vector<Vec2> regularPolygon(Vec2 centre, float radius, int sides, float rotationDegrees = -90);
std::vector<Vec2> diamondPoints(Vec2 centre, Vec2 halfSize);
std::vector<Vec2> arrowPoints(Vec2 tail, Vec2 head, float shaftWidth, float headWidth, float headLength);
// Points along a cubic Bezier curve from `a` to `d`, both included.
std::vector<Vec2> bezier(Vec2 a, Vec2 b, Vec2 c, Vec2 d, int steps);
std::vector<Vec2> rotated(std::vector<Vec2> points, Vec2 centre, float degrees);

// Runs `paint` with drawing space moved so that a 100 x 100 design box lands on the square at
// `topLeft` with side `size` (in the current drawing space); the transform is restored after.
void inBox(Painter& p, Vec2 topLeft, float size, const std::function<void(Painter&)>& paint);

// A copy of a picture's alpha blurred by about `radius` pixels (three box passes).
ImagePtr blurredAlpha(const Image& image, int radius, int margin);

// The rasterizer that catalogue pictures use for their text (none until the app sets one).
TextRasterizer* activeTextRasterizer();
void setActiveTextRasterizer(TextRasterizer* text);

// Colour helpers for designer palettes.
Color withAlpha(Color c, float a);
Color mix(Color a, Color b, float t);
Color lighter(Color c, float amount);  // towards white
Color darker(Color c, float amount);   // towards black

}  // namespace tf::art
