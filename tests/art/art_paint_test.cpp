// The painter draws every picture of the game: edges must be anti-aliased, blending must keep
// straight alpha, and shapes anywhere (even off the picture) must be safe to draw.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "art/paint.h"

namespace {

using tf::Color;
using tf::Image;
using tf::Rect;
using tf::Vec2;
using tf::art::Fill;
using tf::art::Painter;

float alphaAt(const Image& img, int x, int y) { return Image::unpack(img.at(x, y)).a; }

// Adds up coverage, so for white shapes on an empty picture the result is their area in pixels. A
// rim pixel that is half covered adds a half, which is why this can be compared with an exact
// formula.
float totalAlpha(const Image& img) {
    float sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) sum += alphaAt(img, x, y);
    return sum;
}

// Counts pixels that are neither clear nor solid. The margins of 0.02 keep rounding in the stored
// bytes from passing as a soft edge.
int partialPixels(const Image& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const float a = alphaAt(img, x, y);
            if (a > 0.02f && a < 0.98f) ++n;
        }
    return n;
}

// Text as solid blocks: 10 pixels a character, as tall as asked, with 2 empty rows above and below.
class BlockText final : public tf::TextRasterizer {
public:
    // The width depends only on the number of bytes, not on the size, so the tests can work out
    // the edges by hand: "abcd" is always 40 pixels wide.
    tf::ImagePtr render(std::string_view utf8, int pixelSize, bool) override {
        ++calls;
        auto img = std::make_shared<Image>(int(utf8.size()) * 10, pixelSize + 4);
        for (int y = 2; y < pixelSize + 2; ++y)
            for (int x = 0; x < img->width(); ++x) img->set(x, y, Image::pack(Color::white()));
        return img;
    }
    int calls = 0;
};

// Each test gets a new fixture, so feather, clip, blend and transform never carry over from
// another one. img must stay declared before p, because members are built in that order and the
// painter is made from the image.
class ArtPaintTest : public ::testing::Test {
protected:
    Image img{64, 64};
    Painter p{img};
};

TEST_F(ArtPaintTest, CircleCoversItsAreaWithSoftEdges) {
    p.fillCircle({32, 32}, 20, Color::white());
    // The area is pi * 20 * 20, about 1257 pixels, and 1 percent of it allows an error of about
    // 13.
    EXPECT_NEAR(totalAlpha(img), 3.14159f * 400, 3.14159f * 400 * 0.01f);
    EXPECT_FLOAT_EQ(alphaAt(img, 32, 32), 1.f);
    // Row 55 is 23 pixels below the centre, clear of the radius of 20 and its soft rim.
    EXPECT_FLOAT_EQ(alphaAt(img, 32, 55), 0.f);
    EXPECT_GT(partialPixels(img), 40);  // the rim is anti-aliased all round
}

TEST_F(ArtPaintTest, RectangleOnWholePixelsHasCrispEdges) {
    // The four numbers are left, top, width and height, and the far edges are exclusive: columns 2
    // to 5 and rows 3 to 7 are painted. Edges on pixel borders must not bleed into their
    // neighbours.
    p.fillRect({2, 3, 4, 5}, Color::white());
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 8;
            EXPECT_FLOAT_EQ(alphaAt(img, x, y), inside ? 1.f : 0.f) << x << "," << y;
        }
}

TEST_F(ArtPaintTest, FeatherSpreadsTheEdge) {
    p.fillCircle({32, 32}, 16, Color::white());
    const int crisp = partialPixels(img);
    Image soft(64, 64);
    Painter q(soft);
    q.setFeather(8);
    q.fillCircle({32, 32}, 16, Color::white());
    EXPECT_GT(partialPixels(soft), 3 * crisp);
    // The fade must reach as far inwards as outwards, so the area stays about the same. A feather
    // that only grew outwards would make every soft shape larger than its crisp twin.
    EXPECT_NEAR(totalAlpha(soft), totalAlpha(img), totalAlpha(img) * 0.05f);
}

TEST_F(ArtPaintTest, BlendingKeepsStraightAlpha) {
    p.fillRect({0, 0, 8, 8}, Color{1, 0, 0, 0.5f});
    Color c = Image::unpack(img.at(4, 4));
    EXPECT_NEAR(c.r, 1, 0.01f);  // colour stays red on a transparent picture, not darkened
    EXPECT_NEAR(c.a, 0.5f, 0.01f);
    // Half blue over half red: alpha becomes 0.5 + 0.5 * 0.5 = 0.75. Red keeps 0.25 of that, which
    // is a third, and blue has 0.5 of it, which is two thirds. The colour has to be divided by the
    // new alpha to come out this way.
    p.fillRect({0, 0, 8, 8}, Color{0, 0, 1, 0.5f});
    c = Image::unpack(img.at(4, 4));
    EXPECT_NEAR(c.a, 0.75f, 0.01f);
    EXPECT_NEAR(c.r, 1 / 3.f, 0.01f);
    EXPECT_NEAR(c.b, 2 / 3.f, 0.01f);
}

// The three areas do not overlap, so each is read by itself. Erasing at half strength leaves 1 *
// (1 - 0.5) = 0.5 alpha, adding gives 0.2 + 0.5 = 0.7, and the pixel at x = 40 shows that the rest
// is untouched.
TEST_F(ArtPaintTest, EraseCutsAndAddBrightens) {
    p.fillRect({0, 0, 64, 64}, Color{0.2f, 0.2f, 0.2f, 1});
    p.setBlend(tf::art::Blend::Erase);
    p.fillRect({0, 0, 8, 8}, Color{1, 1, 1, 0.5f});
    p.setBlend(tf::art::Blend::Add);
    p.fillRect({16, 0, 8, 8}, Color{0.5f, 0.5f, 0.5f, 1});
    EXPECT_NEAR(alphaAt(img, 4, 4), 0.5f, 0.01f);
    EXPECT_NEAR(Image::unpack(img.at(20, 4)).r, 0.7f, 0.01f);
    EXPECT_NEAR(Image::unpack(img.at(40, 4)).r, 0.2f, 0.01f);
}

TEST_F(ArtPaintTest, OpacityScalesEveryShape) {
    p.setOpacity(0.25f);
    p.fillRect({0, 0, 8, 8}, Color::white());
    EXPECT_NEAR(alphaAt(img, 4, 4), 0.25f, 0.01f);
}

TEST_F(ArtPaintTest, GradientsRunBetweenTheirEnds) {
    // The centre of pixel 0 lies 0.5 / 64 along the line and that of pixel 32 lies 32.5 / 64 along
    // it, so red is about 0.99 and 0.49. The tolerance of 0.02 covers that half pixel.
    p.fillRect({0, 0, 64, 4}, Fill::linear({0, 0}, {64, 0}, Color{1, 0, 0, 1}, Color{0, 0, 1, 1}));
    EXPECT_NEAR(Image::unpack(img.at(0, 1)).r, 1, 0.02f);
    EXPECT_NEAR(Image::unpack(img.at(63, 1)).b, 1, 0.02f);
    EXPECT_NEAR(Image::unpack(img.at(32, 1)).r, 0.5f, 0.02f);
    // Pixel 42 is half the radius from the centre, hence half the alpha. Pixel (60, 60) is about
    // 37 away, beyond the radius of 20, where the end colour must hold and not run on past it.
    p.fillRect({0, 8, 64, 56}, Fill::radial({32, 36}, 20, Color::white(), Color{1, 1, 1, 0}));
    EXPECT_NEAR(alphaAt(img, 32, 36), 1, 0.05f);
    EXPECT_NEAR(alphaAt(img, 42, 36), 0.5f, 0.05f);
    EXPECT_FLOAT_EQ(alphaAt(img, 60, 60), 0);
}

TEST_F(ArtPaintTest, TransformMovesAndScalesShapesAndFills) {
    // Points are scaled first and then moved: the square from 0 to 4 lands on columns 10 to 17 and
    // rows 20 to 27. Moving first would put it at 20 instead.
    p.setTransform({10, 20}, 2);
    p.fillRect({0, 0, 4, 4}, Fill::linear({0, 0}, {4, 0}, Color{1, 0, 0, 1}, Color{0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(alphaAt(img, 9, 20), 0);
    EXPECT_FLOAT_EQ(alphaAt(img, 10, 20), 1);
    EXPECT_FLOAT_EQ(alphaAt(img, 17, 27), 1);
    EXPECT_FLOAT_EQ(alphaAt(img, 18, 28), 0);
    EXPECT_GT(Image::unpack(img.at(10, 22)).r, 0.8f);  // the gradient was moved with the shape
    EXPECT_GT(Image::unpack(img.at(17, 22)).g, 0.8f);
}

TEST_F(ArtPaintTest, InBoxPlacesTheDesignBoxAndRestoresTheTransform) {
    // A design box is 100 units wide whatever its final size. At 32 pixels a unit is 0.32 pixels,
    // so the square runs from 8 up to, but not including, 40.
    tf::art::inBox(p, {8, 8}, 32, [](Painter& q) { q.fillRect({0, 0, 100, 100}, Color::white()); });
    EXPECT_FLOAT_EQ(alphaAt(img, 8, 8), 1);
    EXPECT_FLOAT_EQ(alphaAt(img, 39, 39), 1);
    EXPECT_FLOAT_EQ(alphaAt(img, 40, 40), 0);
    // Whatever is drawn next must not inherit the box's scale and offset.
    EXPECT_EQ(p.scale(), 1);
    EXPECT_EQ(p.offset(), (Vec2{0, 0}));
}

TEST_F(ArtPaintTest, ClipKeepsPaintInside) {
    p.setClip({10, 10, 20, 20});
    p.fillCircle({32, 32}, 30, Color::white());
    EXPECT_FLOAT_EQ(alphaAt(img, 15, 15), 1);
    EXPECT_FLOAT_EQ(alphaAt(img, 5, 15), 0);
    // The circle does reach this pixel, but the clip ends at 30 in both directions.
    EXPECT_FLOAT_EQ(alphaAt(img, 35, 35), 0);
    p.resetClip();
    p.fillRect({40, 40, 4, 4}, Color::white());
    EXPECT_FLOAT_EQ(alphaAt(img, 41, 41), 1);
}

TEST_F(ArtPaintTest, StarFillsItsPointsButNotTheGapsBetween) {
    // The tips lie 28 from the centre and the notches 10, with the first tip pointing up.
    const auto star = tf::art::starPoints({32, 32}, 28, 10, 5);
    p.fillPolygon(star, Color::white());
    EXPECT_FLOAT_EQ(alphaAt(img, 32, 32), 1);
    EXPECT_FLOAT_EQ(alphaAt(img, 32, 7), 1);   // the top point
    // This pixel is about 24 from the centre, nearer than the tips are, so only the notch in the
    // outline keeps it clear. A filled circle would cover it.
    EXPECT_FLOAT_EQ(alphaAt(img, 20, 10), 0);  // between the top and the upper-left point
}

TEST_F(ArtPaintTest, StrokedOutlinePaintsEachPixelOnce) {
    // A half-transparent closed outline must not come out darker where segments meet.
    const Vec2 square[] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    // The last argument joins the last point to the first. Painting one segment after another
    // would give 0.5 + 0.5 * 0.5 = 0.75 at the corners, so the whole outline has to be merged
    // before it is blended.
    p.strokePolyline(square, 6, Color{1, 1, 1, 0.5f}, true);
    EXPECT_NEAR(alphaAt(img, 30, 10), 0.5f, 0.01f);
    EXPECT_NEAR(alphaAt(img, 10, 10), 0.5f, 0.01f);
    EXPECT_NEAR(alphaAt(img, 50, 50), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(alphaAt(img, 30, 30), 0);
}

TEST_F(ArtPaintTest, ArcCoversOnlyItsAngles) {
    p.arc({32, 32}, 20, 4, 0, 90, Color::white());  // clockwise from three o'clock to six
    EXPECT_FLOAT_EQ(alphaAt(img, 52, 32), 1);
    EXPECT_FLOAT_EQ(alphaAt(img, 32, 52), 1);
    // At 45 degrees the ring's middle is 20 * 0.707, about 14 pixels, right of and below the
    // centre. Rows grow downwards, so increasing angles turn clockwise.
    EXPECT_FLOAT_EQ(alphaAt(img, 46, 46), 1);
    EXPECT_FLOAT_EQ(alphaAt(img, 12, 32), 0);
    EXPECT_FLOAT_EQ(alphaAt(img, 32, 12), 0);
}

TEST_F(ArtPaintTest, GlowFadesFromCentreToRim) {
    p.glow({32, 32}, 20, Color::white());
    EXPECT_GT(alphaAt(img, 32, 32), 0.95f);
    EXPECT_GT(alphaAt(img, 32, 32), alphaAt(img, 40, 32));
    EXPECT_GT(alphaAt(img, 40, 32), alphaAt(img, 48, 32));
    // One pixel beyond the radius nothing may be left, or a glow would show a faint border.
    EXPECT_FLOAT_EQ(alphaAt(img, 53, 32), 0);
}

TEST_F(ArtPaintTest, ShapesReachingPastTheEdgesAreClippedSafely) {
    // Each entry puts its bounds somewhere awkward: partly outside, wholly outside, all corners
    // outside with the middle still covered, an arc whose end angle is past 360, or no size at
    // all. A new drawing function belongs in this list too.
    const std::vector<std::function<void(Painter&)>> shapes = {
        [](Painter& q) {
            q.fillCircle({-10, -10}, 30, Color::white());
        },
        [](Painter& q) {
            q.fillCircle({500, 500}, 10, Color::white());
        },
        [](Painter& q) {
            q.fillRoundRect({-100, 30, 400, 1000}, 50, Color::white());
        },
        [](Painter& q) {
            q.strokeRoundRect({60, 60, 40, 40}, 8, 6, Color::white());
        },
        [](Painter& q) {
            q.strokeCircle({64, 0}, 40, 10, Color::white());
        },
        [](Painter& q) {
            q.fillEllipse({0, 64}, {80, 10}, Color::white(), 30);
        },
        [](Painter& q) {
            q.line({-50, -50}, {200, 120}, 9, Color::white());
        },
        [](Painter& q) {
            q.arc({64, 64}, 50, 8, 90, 400, Color::white());
        },
        [](Painter& q) {
            const Vec2 tri[] = {{-40, 10}, {120, -30}, {30, 200}};
            q.fillPolygon(tri, Color::white());
        },
        [](Painter& q) {
            const Vec2 zig[] = {{-20, 5}, {90, 20}, {-5, 80}};
            q.strokePolyline(zig, 12, Color::white(), false);
        },
        [](Painter& q) {
            q.glow({0, 0}, 100, Color::white());
        },
        [](Painter& q) {
            q.dropShadow({50, 50, 60, 60}, 10, {5, 5}, 12, Color::white());
        },
        [](Painter& q) {
            // 20 * 40 - 1000 = -200 and 30 * 40 - 1000 = 200, so the rectangle covers the whole
            // picture although neither its offset nor its own coordinates suggest so. Clipping has
            // to use the transformed bounds.
            q.setTransform({-1000, -1000}, 40);
            q.fillRect({20, 20, 10, 10}, Color::white());
        },
        [](Painter& q) {
            q.fillCircle({32, 32}, 0, Color::white());
        },
        [](Painter& q) {
            // A negative width or height must pass through the painter without stepping backwards
            // over pixels.
            q.fillRect({32, 32, -10, -10}, Color::white());
        },
    };
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        // A new picture for each shape keeps one from hiding what another did.
        Image target(64, 64);
        Painter q(target);
        shapes[i](q);
        EXPECT_LE(totalAlpha(target), 64.f * 64.f) << "shape " << i;
    }
    // The smallest picture that can hold paint: first and last row and column are the same.
    Image tiny(1, 1);
    Painter t(tiny);
    t.fillCircle({0.5f, 0.5f}, 3, Color::white());
    EXPECT_FLOAT_EQ(alphaAt(tiny, 0, 0), 1);
}

TEST_F(ArtPaintTest, ImagesAreScaledUpSmoothlyAndDownByAveraging) {
    Image checker(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            checker.set(x, y, Image::pack((x + y) % 2 ? Color::white() : Color{0, 0, 0, 1}));
    // Each target pixel stands for 4 x 4 squares, 8 white and 8 black, so averaging gives 0.5.
    // Picking the nearest square would give 0 or 1.
    p.drawImage(checker, {0, 0, 2, 2});
    EXPECT_NEAR(Image::unpack(img.at(0, 0)).r, 0.5f, 0.05f);
    EXPECT_NEAR(Image::unpack(img.at(1, 1)).r, 0.5f, 0.05f);
    Image dot(2, 1);
    dot.set(0, 0, Image::pack(Color::white()));
    // Each of the two texels becomes 20 pixels wide: columns 10 to 29 come from the white one and
    // 30 to 49 from the clear one. The checks stay away from column 30, where smooth scaling mixes
    // them.
    p.drawImage(dot, {10, 10, 40, 20}, Color{0, 1, 0, 1});
    EXPECT_NEAR(Image::unpack(img.at(12, 15)).g, 1, 0.01f);  // tinted
    EXPECT_NEAR(Image::unpack(img.at(12, 15)).r, 0, 0.01f);
    EXPECT_FLOAT_EQ(alphaAt(img, 48, 15), 0);  // the transparent texel stays clear
}

TEST_F(ArtPaintTest, BlurredAlphaSpreadsButKeepsTheAmount) {
    Image block(10, 10);
    for (int y = 3; y < 7; ++y)
        for (int x = 3; x < 7; ++x) block.set(x, y, Image::pack(Color::white()));
    // The last argument is padding on every side, so the result is 10 + 2 * 6 = 22 pixels wide and
    // the block's columns 3 to 6 move to 9 to 12. Without that room the spread would be cut off at
    // the edge.
    auto blurred = tf::art::blurredAlpha(block, 4, 6);
    ASSERT_EQ(blurred->width(), 22);
    ASSERT_EQ(blurred->height(), 22);
    // The block holds 4 * 4 = 16 solid pixels, and blurring may move that amount about but not add
    // to it or lose it.
    EXPECT_NEAR(totalAlpha(*blurred), 16.f, 1.f);
    EXPECT_GT(alphaAt(*blurred, 6 + 1, 6 + 5), 0.f);  // spilled two pixels left of the block
    EXPECT_LT(alphaAt(*blurred, 6 + 5, 6 + 5), 1.f);
}

TEST_F(ArtPaintTest, TextWithoutRasterizerDrawsNothingButIsNoted) {
    EXPECT_FALSE(p.askedForText());
    EXPECT_FALSE(p.text("Hello", {32, 32}, {}));
    // The request is recorded even though nothing was drawn. That is how a picture which depends
    // on words can be told from one that does not while no rasterizer is installed.
    EXPECT_TRUE(p.askedForText());
    EXPECT_FLOAT_EQ(totalAlpha(img), 0);
    EXPECT_EQ(p.measureText("Hello", {}), (Vec2{0, 0}));
}

TEST_F(ArtPaintTest, TextIsCentredTintedAndShrunkToFit) {
    BlockText text;
    Image wide(200, 60);
    Painter q(wide);
    q.setTextRasterizer(&text);
    // The ink is centred on (100, 30) and so covers columns 80 to 119 and rows 20 to 39. The
    // columns and rows checked below lie just inside and just outside of that.
    ASSERT_TRUE(q.text("abcd", {100, 30}, {.size = 20, .fill = Color{1, 0, 0, 1}}));  // 40 x 20 ink
    EXPECT_FLOAT_EQ(alphaAt(wide, 81, 30), 1);
    EXPECT_FLOAT_EQ(alphaAt(wide, 118, 30), 1);
    EXPECT_FLOAT_EQ(alphaAt(wide, 78, 30), 0);
    EXPECT_FLOAT_EQ(alphaAt(wide, 122, 30), 0);
    EXPECT_FLOAT_EQ(alphaAt(wide, 100, 21), 1);
    EXPECT_FLOAT_EQ(alphaAt(wide, 100, 17), 0);  // the empty rows of the line box stay empty
    const Color c = Image::unpack(wide.at(100, 30));
    EXPECT_NEAR(c.r, 1, 0.01f);
    EXPECT_NEAR(c.g, 0, 0.01f);

    Image narrow(200, 60);
    Painter n(narrow);
    n.setTextRasterizer(&text);
    // Ten characters are 100 pixels wide, so a limit of 50 halves them to columns 75 to 124. The
    // text shrinks around its centre, which stays at 100.
    ASSERT_TRUE(n.text("abcdefghij", {100, 30}, {.size = 20, .maxWidth = 50}));  // 100 px wide, halved
    EXPECT_GT(alphaAt(narrow, 77, 30), 0.9f);
    EXPECT_FLOAT_EQ(alphaAt(narrow, 73, 30), 0);
    EXPECT_FLOAT_EQ(alphaAt(narrow, 127, 30), 0);
    // Measuring must apply the same limit as drawing, or a layout would reserve twice the space
    // the words take.
    EXPECT_NEAR(n.measureText("abcdefghij", {.size = 20, .maxWidth = 50}).x, 50, 0.01f);
}

TEST_F(ArtPaintTest, TextAsksForItsSizeTimesTheScale) {
    // Records what the painter asks for. The one white pixel gives it some ink to place, so the
    // call does not end in an empty picture.
    struct SizeSpy final : tf::TextRasterizer {
        tf::ImagePtr render(std::string_view, int pixelSize, bool bold) override {
            asked = pixelSize;
            wasBold = bold;
            auto img = std::make_shared<Image>(4, 4);
            img->set(1, 1, Image::pack(Color::white()));
            return img;
        }
        int asked = 0;
        bool wasBold = false;
    } spy;
    p.setTextRasterizer(&spy);
    p.setTransform({0, 0}, 1.5f);
    p.text("x", {10, 10}, {.size = 20, .bold = false});
    // 20 units at a scale of 1.5 are 30 pixels. Asking for the final size keeps words sharp, where
    // enlarging a 20 pixel rendering would blur them.
    EXPECT_EQ(spy.asked, 30);
    EXPECT_FALSE(spy.wasBold);
}

}  // namespace
