// The software renderer paints screenshots and the software benchmark, so its blending, clipping,
// sampling and geometry must match what the GPU backend shows.
#include "backends/software/software_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using tf::Color;
using tf::DrawList;
using tf::DrawQuad;
using tf::Image;
using Rgba = std::array<int, 4>;

// Turns channels from 0..1 into 0..255, rounding to the nearest: 0.5 becomes 127.5 + 0.5 = 128.
Rgba bytes(std::uint32_t px) {
    const Color c = Image::unpack(px);
    return {int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f), int(c.a * 255 + 0.5f)};
}

std::uint32_t rgba(int r, int g, int b, int a = 255) {
    return Image::pack({r / 255.f, g / 255.f, b / 255.f, a / 255.f});
}

// The default tolerance of one step absorbs rounding, as a half channel may end up as 127 or 128.
void expectNear(const Rgba& got, const Rgba& want, int tolerance = 1) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "channel " << i;
}

// touch() comes after the last set(), so that the finished pixels are what the picture's new
// version stands for.
std::shared_ptr<Image> filledImage(int w, int h, std::uint32_t px) {
    auto img = std::make_shared<Image>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img->set(x, y, px);
    img->touch();
    return img;
}

// The renderer and the list live for one test. Quads stay in the list from one paint() to the next
// unless the test removes them.
class SoftwareRendererTest : public ::testing::Test {
protected:
    // No picture is set, so the area is painted in the tint alone.
    DrawQuad solid(float x, float y, float w, float h, Color c) {
        DrawQuad q;
        q.dx = x, q.dy = y, q.dw = w, q.dh = h;
        q.tint = c;
        return q;
    }
    // The quad keeps a plain pointer to the picture, which must therefore outlive every paint()
    // that still has the quad in its list. The source rectangle starts as the whole picture.
    DrawQuad sprite(const Image& img, float x, float y, float w, float h) {
        DrawQuad q;
        q.image = &img;
        q.sw = float(img.width()), q.sh = float(img.height());
        q.dx = x, q.dy = y, q.dw = w, q.dh = h;
        return q;
    }
    // Reads the target as the last paint() left it, so a paint() must come first.
    Rgba at(int x, int y) const { return bytes(renderer.target()->at(x, y)); }
    void paint() { renderer.render(list); }

    tf::SoftwareRenderer renderer;
    DrawList list;
};

TEST_F(SoftwareRendererTest, TargetIsTheCanvasTimesTheScaleFilledWithTheClearColour) {
    list.clearColor = {0, 0.5f, 1, 1};
    paint();
    EXPECT_EQ(renderer.target()->width(), tf::kDesignWidth);
    EXPECT_EQ(renderer.target()->height(), tf::kDesignHeight);
    expectNear(at(0, 0), {0, 128, 255, 255});
    expectNear(at(539, 959), {0, 128, 255, 255});

    tf::SoftwareRenderer half(0.5f);
    list.quads.push_back(solid(100, 100, 40, 40, Color::red()));
    half.render(list);
    ASSERT_EQ(half.target()->width(), 270);
    ASSERT_EQ(half.target()->height(), 480);
    // At half scale the quad's 100..140 becomes pixels 50..69. Pixel 55 is inside, and 49 and 70
    // are the nearest columns outside it.
    expectNear(bytes(half.target()->at(55, 55)), {255, 0, 0, 255});
    expectNear(bytes(half.target()->at(49, 55)), {0, 128, 255, 255});
    expectNear(bytes(half.target()->at(70, 55)), {0, 128, 255, 255});
}

TEST_F(SoftwareRendererTest, RenderingAgainBumpsTheTargetVersion) {
    paint();
    const auto v = renderer.target()->version();
    paint();
    // The list is unchanged, yet the version must rise, so that whoever compares versions notices
    // the new frame.
    EXPECT_GT(renderer.target()->version(), v);
}

TEST_F(SoftwareRendererTest, SolidQuadCoversThePixelsWhoseCentresItContains) {
    list.quads.push_back(solid(10, 20, 5, 3, Color::green()));
    paint();
    // Looks at a margin around the quad as well. Pixel 14 has its centre at 14.5 and is covered,
    // while pixel 15 has it at 15.5, beyond the right edge at 15.
    for (int y = 18; y < 26; ++y)
        for (int x = 8; x < 18; ++x) {
            const bool inside = x >= 10 && x < 15 && y >= 20 && y < 23;
            expectNear(at(x, y), inside ? Rgba{0, 255, 0, 255} : Rgba{0, 0, 0, 255});
        }
}

// One blend: a quad colour laid over a clear colour, both in 0..1, with the expected result in
// bytes.
struct BlendCase {
    const char* what;
    Color clear;
    Color quad;
    bool additive;
    Rgba expected;
};

class SoftwareBlendTest : public SoftwareRendererTest, public ::testing::WithParamInterface<BlendCase> {};

// A normal quad gives colour * alpha + target * (1 - alpha), and an additive one gives target +
// colour * alpha, capped at 1. Adding 0.5 to 0.2 makes 0.7, which is 178.5 and is listed as 179.
TEST_P(SoftwareBlendTest, BlendsStraightAlphaOverAnOpaqueTarget) {
    const BlendCase& c = GetParam();
    list.clearColor = c.clear;
    DrawQuad q = solid(0, 0, 4, 4, c.quad);
    q.additive = c.additive;
    list.quads.push_back(q);
    paint();
    expectNear(at(1, 1), c.expected, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoftwareBlendTest,
    ::testing::Values(
        BlendCase{"half red over blue", {0, 0, 1, 1}, {1, 0, 0, 0.5f}, false, {128, 0, 127, 255}},
        BlendCase{"quarter white over black", {0, 0, 0, 1}, {1, 1, 1, 0.25f}, false, {64, 64, 64, 255}},
        BlendCase{"opaque replaces", {0.2f, 0.4f, 0.6f, 1}, {1, 0.5f, 0, 1}, false, {255, 128, 0, 255}},
        BlendCase{"invisible keeps", {0.2f, 0.4f, 0.6f, 1}, {1, 1, 1, 0}, false, {51, 102, 153, 255}},
        BlendCase{"additive adds", {0.2f, 0.2f, 0.2f, 1}, {0.5f, 0.25f, 0, 1}, true, {179, 115, 51, 255}},
        BlendCase{"additive saturates", {0.8f, 0.8f, 0.8f, 1}, {1, 1, 1, 1}, true, {255, 255, 255, 255}},
        BlendCase{"additive scales by alpha", {0, 0, 0, 1}, {1, 1, 1, 0.5f}, true, {128, 128, 128, 255}}),
    [](const auto& info) {
        std::string name = info.param.what;
        // Test names may hold letters, digits and underscores, so "half red over blue" becomes
        // half_red_over_blue. The cast matters because isalnum is undefined for negative
        // characters.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(SoftwareRendererTest, TintMultipliesThePictureAndItsAlpha) {
    auto img = filledImage(4, 4, rgba(200, 100, 50));
    DrawQuad q = sprite(*img, 0, 0, 4, 4);
    q.tint = {0.5f, 1, 0, 1};
    list.quads.push_back(q);
    DrawQuad faded = sprite(*img, 10, 0, 4, 4);
    faded.tint = {1, 1, 1, 0.5f};
    list.quads.push_back(faded);
    paint();
    // The tint scales each channel: 200 * 0.5, 100 * 1 and 50 * 0. The faded copy keeps its colour
    // but covers half of the black below, which halves all three channels.
    expectNear(at(1, 1), {100, 100, 0, 255});
    expectNear(at(11, 1), {100, 50, 25, 255});
}

// Rows are painted several pixels at a time with a one-pixel tail, so every width from one
// pixel up must blend each pixel with its own colour, alpha and tint, and touch nothing beyond it.
TEST_F(SoftwareRendererTest, EveryPixelOfARowBlendsByItselfWhateverTheRowsWidth) {
    const Color clear{0.2f, 0.4f, 0.6f, 1};
    // Clear, opaque and partial values sit next to each other, so a pixel that borrowed its
    // neighbour's alpha would stand out. There are ten, one for each pixel of the widest row.
    const int alphas[] = {0, 64, 128, 200, 255, 30, 255, 0, 100, 250};
    struct Look {
        const char* what;
        Color tint;
        bool additive;
    };
    for (const Look& look :
         {Look{"plain", Color::white(), false}, Look{"tinted", {0.5f, 1, 0.25f, 0.8f}, false},
          Look{"additive", {1, 0.5f, 1, 0.7f}, true}})
        for (int width = 1; width <= 10; ++width) {
            SCOPED_TRACE(std::string(look.what) + ", " + std::to_string(width) + " pixels");
            auto img = std::make_shared<Image>(width, 1);
            for (int x = 0; x < width; ++x)
                img->set(x, 0, rgba(25 * x, 250 - 20 * x, 10 + 24 * x, alphas[x]));
            img->touch();
            // Empties the list first, because the quad of the previous round points to a picture
            // that no longer exists.
            list = {};
            list.clearColor = clear;
            DrawQuad q = sprite(*img, 3, 5, float(width), 1);
            q.tint = look.tint;
            q.additive = look.additive;
            list.quads.push_back(q);
            paint();
            for (int x = 0; x < width; ++x) {
                const Color s = Image::unpack(img->at(x, 0));
                // The picture's alpha and the tint's alpha multiply: 128 / 255 under a tint alpha
                // of 0.8 covers about 0.4. The source colours below are already weighted by it.
                const float cover = s.a * look.tint.a;
                const float src[3] = {s.r * look.tint.r * cover, s.g * look.tint.g * cover,
                                      s.b * look.tint.b * cover};
                const float dst[3] = {clear.r, clear.g, clear.b};
                Rgba want{0, 0, 0, 255};
                for (int c = 0; c < 3; ++c) {
                    const float v =
                        look.additive ? std::min(1.f, dst[c] + src[c]) : src[c] + dst[c] * (1 - cover);
                    want[std::size_t(c)] = int(v * 255 + 0.5f);
                }
                expectNear(at(3 + x, 5), want, 2);
            }
            // The pixels just before and just after the row must keep the clear colour, which
            // catches a block of pixels written too far.
            expectNear(at(2, 5), {51, 102, 153, 255});
            expectNear(at(3 + width, 5), {51, 102, 153, 255});
        }
}

// An enlarged black-to-white ramp is the same read from either end: a pixel's filter weight
// belongs to that pixel alone, in every position of a row.
TEST_F(SoftwareRendererTest, AnEnlargedRampIsSymmetricAtEveryWidth) {
    auto ramp = std::make_shared<Image>(2, 1);
    ramp->set(0, 0, rgba(0, 0, 0));
    ramp->set(1, 0, rgba(255, 255, 255));
    ramp->touch();
    // Odd widths have a middle pixel that is its own mirror image, so its doubled value must also
    // come close to 255.
    for (int width = 3; width <= 23; width += 2) {
        SCOPED_TRACE(std::to_string(width) + " pixels");
        list = {};
        list.quads.push_back(sprite(*ramp, 0, 0, float(width), 2));
        paint();
        for (int x = 0; x < width; ++x) {
            EXPECT_NEAR(at(x, 0)[0] + at(width - 1 - x, 0)[0], 255, 4) << x;  // each filter step rounds down
            if (x > 0) {
                // Brightness may stay level but must not drop from left to right.
                EXPECT_GE(at(x, 0)[1], at(x - 1, 0)[1]) << x;
            }
        }
    }
}

TEST_F(SoftwareRendererTest, ClipRectLimitsTheQuadAndMayLieOffTheCanvas) {
    DrawQuad q = solid(0, 0, 100, 100, Color::white());
    // The clip is given as x, y, width and height, so columns 20..29 and rows 30..34 stay visible.
    q.clip = {20, 30, 10, 5};
    list.quads.push_back(q);
    DrawQuad wild = solid(-50, -50, 2000, 2000, Color::red());
    // The clip reaches far past the canvas; what remains is its last ten columns and rows,
    // 530..539 and 950..959.
    wild.clip = {530, 950, 400, 400};
    list.quads.push_back(wild);
    DrawQuad none = solid(0, 0, 100, 100, Color::blue());
    // This clip starts beyond the 540 columns, so nothing is painted. The black checks near (20,
    // 30) lie inside this quad and would turn blue if the clip were ignored.
    none.clip = {600, 0, 50, 50};
    list.quads.push_back(none);
    paint();
    expectNear(at(20, 30), {255, 255, 255, 255});
    expectNear(at(29, 34), {255, 255, 255, 255});
    expectNear(at(19, 30), {0, 0, 0, 255});
    expectNear(at(30, 30), {0, 0, 0, 255});
    expectNear(at(20, 35), {0, 0, 0, 255});
    expectNear(at(539, 959), {255, 0, 0, 255});
    expectNear(at(529, 959), {0, 0, 0, 255});
}

TEST_F(SoftwareRendererTest, UnscaledPictureIsCopiedTexelForTexel) {
    auto img = std::make_shared<Image>(3, 2);
    const std::uint32_t texels[6] = {rgba(255, 0, 0),   rgba(0, 255, 0),   rgba(0, 0, 255),
                                     rgba(255, 255, 0), rgba(0, 255, 255), rgba(255, 0, 255)};
    for (int i = 0; i < 6; ++i) img->set(i % 3, i / 3, texels[i]);
    list.quads.push_back(sprite(*img, 7, 9, 3, 2));
    paint();
    // At source size no filtering takes place, so the packed values must match exactly, without a
    // tolerance.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(renderer.target()->at(7 + i % 3, 9 + i / 3), texels[i]) << i;
}

TEST_F(SoftwareRendererTest, SourceRectIsRespectedWithoutBleedingFromNeighbours) {
    auto img = std::make_shared<Image>(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) img->set(x, y, x < 4 ? rgba(255, 0, 0) : rgba(0, 0, 255));
    for (tf::Sampling sampling : {tf::Sampling::Bilinear, tf::Sampling::Nearest}) {
        renderer.setSampling(sampling);
        list.quads.clear();
        DrawQuad q = sprite(*img, 0, 0, 64, 40);
        // Texel 3 is the last red one and texel 4 is blue. Filtering near the right edge must stop
        // at the source rectangle, not at the edge of the picture.
        q.sw = 4;  // the red half only, enlarged
        list.quads.push_back(q);
        paint();
        // Steps of three still reach the last column, 63, and the last row, 39, where a neighbour
        // would bleed in.
        for (int y = 0; y < 40; y += 3)
            for (int x = 0; x < 64; x += 3) expectNear(at(x, y), {255, 0, 0, 255});
    }
}

TEST_F(SoftwareRendererTest, BilinearBlendsEnlargedTexelsAndNearestKeepsThemHard) {
    auto img = std::make_shared<Image>(2, 1);
    img->set(0, 0, rgba(0, 0, 0));
    img->set(1, 0, rgba(255, 255, 255));
    list.quads.push_back(sprite(*img, 0, 0, 40, 4));
    renderer.setSampling(tf::Sampling::Bilinear);
    paint();
    // Each texel is 20 pixels wide, with centres at 10 and 30. The centre of pixel 20 lies at
    // 20.5, just past halfway, so a value near 134 is expected.
    const int middle = at(20, 1)[0];
    EXPECT_GT(middle, 90);
    EXPECT_LT(middle, 165);
    EXPECT_LT(at(12, 1)[0], middle);
    renderer.setSampling(tf::Sampling::Nearest);
    paint();
    // Without filtering, no grey may appear between the two texels.
    for (int x = 0; x < 40; ++x) EXPECT_TRUE(at(x, 1)[0] == 0 || at(x, 1)[0] == 255) << x;
}

TEST_F(SoftwareRendererTest, FilteringBlendsEdgesByCoverageNotByHiddenColour) {
    // Transparent texels keep whatever colour they were cleared to; filtering must weigh colours
    // by alpha, or that hidden colour leaks into the edge.
    list.clearColor = {0.5f, 0.5f, 0.5f, 1};
    auto white = std::make_shared<Image>(2, 1);
    white->set(0, 0, rgba(255, 255, 255, 255));
    white->set(1, 0, rgba(0, 0, 0, 0));
    auto black = std::make_shared<Image>(2, 1);
    black->set(0, 0, rgba(0, 0, 0, 255));
    black->set(1, 0, rgba(255, 255, 255, 0));
    list.quads.push_back(sprite(*white, 0, 0, 40, 4));
    list.quads.push_back(sprite(*black, 0, 10, 40, 4));
    paint();
    // Both edges must fade straight to the grey of 128. Unweighted, three quarters of the way to
    // the clear texel, white would have dropped to 0.25 at alpha 0.25 and give 0.0625 + 0.75 * 0.5
    // = 0.4375, about 112 and well below the limit.
    for (int x = 0; x < 40; ++x) {
        EXPECT_GE(at(x, 1)[0], 126) << "white edge darkened at " << x;
        EXPECT_LE(at(x, 11)[0], 129) << "black edge brightened at " << x;
    }
}

TEST_F(SoftwareRendererTest, RotationTurnsCounterClockwiseAboutTheCentre) {
    auto img = std::make_shared<Image>(2, 1);
    img->set(0, 0, rgba(255, 0, 0));
    img->set(1, 0, rgba(0, 0, 255));
    DrawQuad q = sprite(*img, 200, 290, 100, 20);  // centre (250, 300)
    q.rotation = 90;
    list.quads.push_back(q);
    paint();
    // The right (blue) end now points up the screen, the red end down.
    expectNear(at(250, 260), {0, 0, 255, 255}, 4);
    expectNear(at(250, 340), {255, 0, 0, 255}, 4);
    // After the turn the picture covers x 240..260 and y 250..350. This point and the next were
    // inside it before the turn and must be empty now.
    expectNear(at(290, 300), {0, 0, 0, 255});
    expectNear(at(210, 300), {0, 0, 0, 255});
}

TEST_F(SoftwareRendererTest, RotatedSolidQuadHasSoftEdges) {
    DrawQuad q = solid(200, 200, 100, 100, Color::white());
    q.rotation = 45;
    list.quads.push_back(q);
    paint();
    expectNear(at(250, 250), {255, 255, 255, 255});
    expectNear(at(250, 185), {255, 255, 255, 255});  // the top corner of the diamond reaches up to ~179
    // This corner belongs to the unturned square. It is 45 away from the centre on both axes, and
    // 45 + 45 is more than the diamond's half diagonal of about 70.7.
    expectNear(at(205, 205), {0, 0, 0, 255});
    int partial = 0;
    // Row 220 crosses the right edge of the diamond near x = 291. At least one pixel there must be
    // partly covered; a hard edge would jump straight from white to black.
    for (int x = 240; x < 330; ++x) {
        const int v = at(x, 220)[0];
        if (v > 10 && v < 245) ++partial;
    }
    EXPECT_GE(partial, 1);
}

TEST_F(SoftwareRendererTest, NegativeWidthMirrorsThePicture) {
    auto img = std::make_shared<Image>(2, 1);
    img->set(0, 0, rgba(255, 0, 0));
    img->set(1, 0, rgba(0, 0, 255));
    list.quads.push_back(sprite(*img, 20, 0, -2, 1));  // covers x 18..19, mirrored
    paint();
    EXPECT_EQ(renderer.target()->at(18, 0), rgba(0, 0, 255));
    EXPECT_EQ(renderer.target()->at(19, 0), rgba(255, 0, 0));
}

TEST_F(SoftwareRendererTest, QuadsHangingOffTheCanvasDrawTheirVisiblePart) {
    auto img = filledImage(16, 16, rgba(0, 255, 0));
    // Half of the picture hangs off on each axis, so pixels 0..7 are painted and (8, 8) stays
    // clear.
    list.quads.push_back(sprite(*img, -8, -8, 16, 16));
    list.quads.push_back(sprite(*img, 530, 950, 64, 64));
    DrawQuad turned = sprite(*img, -40, 900, 120, 120);
    turned.rotation = 30;
    list.quads.push_back(turned);
    for (float far : {-1e12f, 1e12f}) {  // a runaway object must not wreck the frame
        list.quads.push_back(sprite(*img, far, far, 50, 50));
        // Position and size are both beyond the range of a 32-bit int, and in the first round the
        // size is negative too, which makes it a mirrored quad.
        list.quads.push_back(sprite(*img, far, far, far, far));
        // Rotation is tried as well, since a turned quad has its corners computed from these huge
        // coordinates.
        DrawQuad spun = sprite(*img, far, 10, 50, 50);
        spun.rotation = 10;
        list.quads.push_back(spun);
    }
    paint();
    expectNear(at(0, 0), {0, 255, 0, 255});
    expectNear(at(7, 7), {0, 255, 0, 255});
    expectNear(at(8, 8), {0, 0, 0, 255});
    expectNear(at(539, 959), {0, 255, 0, 255});
}

TEST_F(SoftwareRendererTest, EmptyOrInvisibleQuadsDrawNothing) {
    auto img = filledImage(4, 4, rgba(255, 255, 255));
    list.quads.push_back(solid(0, 0, 0, 10, Color::white()));
    list.quads.push_back(solid(0, 0, 10, 10, Color::clear()));
    DrawQuad noSource = sprite(*img, 0, 0, 10, 10);
    // The target area is 10 x 10, but there is no source width to sample from.
    noSource.sw = 0;
    list.quads.push_back(noSource);
    // Here the picture itself has no pixels, so sprite() also gives the quad an empty source
    // rectangle.
    auto empty = std::make_shared<Image>(0, 0);
    list.quads.push_back(sprite(*empty, 0, 0, 10, 10));
    paint();
    expectNear(at(2, 2), {0, 0, 0, 255});
}

TEST_F(SoftwareRendererTest, ChangedPicturesAreSampledAfresh) {
    auto img = filledImage(4, 4, rgba(255, 0, 0, 128));
    list.quads.push_back(sprite(*img, 0, 0, 8, 8));  // scaled, so the premultiplied copy is used
    paint();
    expectNear(at(3, 3), {128, 0, 0, 255});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) img->set(x, y, rgba(0, 255, 0, 128));
    // The picture is still the same object at the same address, so touch() is what tells the
    // renderer that its premultiplied copy is out of date.
    img->touch();
    paint();
    expectNear(at(3, 3), {0, 128, 0, 255});
}

// A picture with something in every channel, so that any difference in blending shows.
std::shared_ptr<Image> gradient(int w, int h, int alpha) {
    auto img = std::make_shared<Image>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img->set(x, y, rgba(x * 255 / w, y * 255 / h, (x + y) % 256, alpha));
    img->touch();
    return img;
}

// A picture drawn at the same place and size frame after frame is resampled once and reused. Each
// frame must still show what a renderer painting it for the first time shows: a picture changed
// with touch(), a new size, a new place or a new tint is never taken from an old resampling.
TEST_F(SoftwareRendererTest, APictureDrawnAgainLooksAsItWouldDrawnAfresh) {
    auto img = gradient(24, 20, 200);
    // Paints the current list with a new renderer that has nothing kept from earlier frames, and
    // compares the two targets. Call it after paint(), or the shared renderer still shows the
    // previous list.
    auto expectAsFresh = [&](const char* what) {
        tf::SoftwareRenderer fresh;
        fresh.render(list);
        const Image& got = *renderer.target();
        const Image& want = *fresh.target();
        int worst = 0;
        for (int y = 0; y < 100; ++y)  // every quad lies in here
            for (int x = 0; x < 100; ++x) {
                const Rgba g = bytes(got.at(x, y)), w = bytes(want.at(x, y));
                // Keeps just the largest difference of any channel, so that a mismatch gives one
                // message instead of thousands.
                for (int i = 0; i < 4; ++i) worst = std::max(worst, std::abs(g[i] - w[i]));
            }
        EXPECT_LE(worst, 1) << what;
    };
    list.clearColor = {0.1f, 0.2f, 0.3f, 1};
    // The fractional place and size make the edges fall inside pixels, so reuse has to keep the
    // partial edge coverage too.
    list.quads.push_back(sprite(*img, 10.25f, 20.5f, 37.5f, 31));
    DrawQuad tinted = sprite(*img, 60, 60, 13, 9);
    tinted.tint = {1, 0.5f, 0.25f, 0.75f};
    list.quads.push_back(tinted);
    // The first frame has to resample; the later ones are where a kept result can be used.
    for (int frame = 0; frame < 3; ++frame) {
        paint();
        expectAsFresh("the same quads again");
    }
    // Pixel (20, 30) lies in the first quad and outside the second, so it follows the picture
    // without the tint.
    const Rgba before = at(20, 30);

    for (int y = 0; y < img->height(); ++y)
        for (int x = 0; x < img->width(); ++x) img->set(x, y, rgba(255, 255, 255, 255));
    img->touch();
    paint();
    expectAsFresh("after touch()");
    expectNear(at(20, 30), {255, 255, 255, 255});
    EXPECT_NE(at(20, 30), before);

    // One alteration of a quad. The lambdas below capture nothing, so they convert to this plain
    // function pointer.
    struct Change {
        const char* what;
        void (*apply)(DrawQuad&);
    };
    const Change changes[] = {
        {"a larger size", [](DrawQuad& q) { q.dw = 50, q.dh = 44; }},
        {"a smaller size", [](DrawQuad& q) { q.dw = 12, q.dh = 10; }},
        {"a part of the picture", [](DrawQuad& q) { q.sx = 4, q.sw = 8; }},
        {"another place", [](DrawQuad& q) { q.dx += 3.5f, q.dy -= 2; }},
        {"another tint",
         [](DrawQuad& q) {
             q.tint = {0.5f, 1, 1, 0.5f};
         }},
        {"a clip",
         [](DrawQuad& q) {
             q.clip = {15, 25, 20, 10};
         }},
        {"flipped", [](DrawQuad& q) { q.dx += q.dw, q.dw = -q.dw; }},
    };
    // The all-white picture would look the same with a wrong source part or a flip, so it gets
    // varied colours and alpha again. Alpha reaches at most 40 + 23 * 8 = 224.
    for (int y = 0; y < img->height(); ++y)
        for (int x = 0; x < img->width(); ++x) img->set(x, y, rgba(x * 10, y * 12, 90, 40 + x * 8));
    img->touch();
    for (const Change& change : changes) {
        // A copy, not a reference, because apply changes the quad inside the list.
        const DrawQuad kept = list.quads[0];
        for (int frame = 0; frame < 3; ++frame) paint();  // resampled and reused at the old size
        change.apply(list.quads[0]);
        for (int frame = 0; frame < 3; ++frame) {
            paint();
            expectAsFresh(change.what);
        }
        // Puts the quad back, so that each change starts from the same state and they do not add
        // up.
        list.quads[0] = kept;
    }
}

// A landscape screen shows the game at 3:4 in its middle and the background, enlarged and dimmed,
// in the bars; with no background to show the bars keep the clear colour.
TEST_F(SoftwareRendererTest, ALetterboxedFrameShowsTheBackgroundDimmedInTheBars) {
    tf::Screen::resize(1920, 1080);
    const tf::ScreenLayout& layout = tf::Screen::layout();
    // At 3:4 a height of 1080 gives a width of 810, and the bars share the rest: (1920 - 810) / 2
    // = 555.
    ASSERT_EQ(layout.viewWidth, 810);
    ASSERT_EQ(layout.viewX, 555);
    ASSERT_FLOAT_EQ(layout.canvasWidth, 720);
    const auto background = filledImage(4, 4, rgba(200, 100, 40));
    list.clearColor = {0, 0, 0, 1};
    list.backdrop = {sprite(*background, 0, 0, 720, 960)};
    // The key is made from the same clear colour and layers that the list carries; it has to be
    // made again when either changes.
    list.backdropKey = tf::backdropKeyOf(list.clearColor, list.backdrop);
    list.quads = {solid(0, 0, 720, 100, Color::white())};
    // paint() fills just the 810 x 1080 view in the middle; letterboxed() then builds the full
    // 1920 x 1080 picture around it.
    renderer.setTarget(layout.viewWidth, layout.viewHeight, layout.scale());
    paint();
    const tf::ImagePtr full = renderer.letterboxed(list, layout);
    ASSERT_EQ(full->width(), 1920);
    ASSERT_EQ(full->height(), 1080);
    expectNear(bytes(full->at(960, 540)), {200, 100, 40, 255});
    expectNear(bytes(full->at(560, 50)), {255, 255, 255, 255});  // the game's own top bar
    // These are the first and last columns of both bars; the right one starts at 555 + 810 = 1365.
    // Dimming leaves 0.45 of the background: 200 becomes 90, 100 becomes 45 and 40 becomes 18.
    for (int x : {0, 554, 1365, 1919}) expectNear(bytes(full->at(x, 540)), {90, 45, 18, 255}, 2);
    expectNear(bytes(full->at(100, 50)), {90, 45, 18, 255}, 2);  // no game in the bars, only the background

    list.backdrop.clear();
    // The key is reset along with the layers, so that it no longer stands for the background shown
    // before.
    list.backdropKey = 0;
    list.clearColor = {0.1f, 0.2f, 0.3f, 1};
    paint();
    // The clear colour appears undimmed: 0.1 * 255 = 25.5 rounds to 26.
    expectNear(bytes(renderer.letterboxed(list, layout)->at(100, 540)), {26, 51, 77, 255});
}

// Supplies two groups of quads: layers, which can be drawn singly or as the backdrop, and top,
// which goes over them. Between them they cover scaling, tints, partial alpha, additive blending,
// rotation and a solid fill.
class SoftwareBackdropTest : public SoftwareRendererTest {
protected:
    void SetUp() override {
        DrawQuad bg = sprite(*background, 0, 0, 540, 960);
        DrawQuad shade = sprite(*overlay, 0, 0, 540, 960);
        shade.tint = Color{1, 1, 1, 0.55f};
        // The fractional place and width leave partly covered columns on both sides of the line,
        // where a rounding difference would show first.
        DrawQuad line = sprite(*overlay, 131.2f, 0, 7.7f, 960);
        line.tint = Color{1, 0.9f, 0.8f, 0.5f};
        layers = {bg, shade, line};
        DrawQuad tile = sprite(*overlay, 100.3f, 200.7f, 124.8f, 230.4f);
        DrawQuad glow = sprite(*overlay, 300, 500, 105.6f, 52.8f);
        glow.additive = true;
        glow.tint = Color{0.5f, 0.95f, 1, 0.85f};
        DrawQuad turned = sprite(*overlay, 50, 700, 80, 40);
        turned.rotation = 30;
        top = {tile, glow, turned, solid(10, 10, 50, 50, Color{0.2f, 0.4f, 0.6f, 0.3f})};
    }
    // Copies the pixels out, because the next paint() changes the target they come from.
    std::vector<std::uint32_t> pixels() const {
        const Image& t = *renderer.target();
        return {t.pixels(), t.pixels() + std::size_t(t.width()) * t.height()};
    }
    void useBackdrop() {
        list.backdrop = layers;
        // Worked out on every call, since a test may have changed a layer or its picture in the
        // meantime.
        list.backdropKey = tf::backdropKeyOf(list.clearColor, layers);
        list.quads = top;
    }

    std::shared_ptr<Image> background = gradient(540, 960, 255);
    std::shared_ptr<Image> overlay = gradient(64, 64, 140);
    std::vector<DrawQuad> layers, top;
};

// The composed backdrop must give exactly what drawing its layers one by one gives.
TEST_F(SoftwareBackdropTest, ComposedLayersPaintTheSamePixelsAsLayersDrawnOneByOne) {
    // The reference has no backdrop: the layers come first and top after them, the order in which
    // the composed version stacks them.
    list.quads = layers;
    list.quads.insert(list.quads.end(), top.begin(), top.end());
    paint();
    const auto oneByOne = pixels();
    useBackdrop();
    paint();
    // Not even one step of difference is allowed. Comparing inside EXPECT_TRUE also avoids
    // printing 540 * 960 = 518400 values on failure.
    EXPECT_TRUE(pixels() == oneByOne);
    paint();  // from the kept picture now
    EXPECT_TRUE(pixels() == oneByOne);
}

TEST_F(SoftwareBackdropTest, AChangedLayerChangesTheKeyAndThePicture) {
    useBackdrop();
    paint();
    const auto first = pixels();
    const std::uint64_t firstKey = list.backdropKey;
    layers[0].tint = Color{0.7f, 0.8f, 1, 1};  // the background tinted, as the score windows do
    useBackdrop();
    EXPECT_NE(list.backdropKey, firstKey);
    paint();
    EXPECT_FALSE(pixels() == first);
    layers[0].tint = Color{1, 1, 1, 1};
    useBackdrop();
    // The key follows from the content alone, so going back to the old tint brings back the old
    // key as well as the old picture.
    EXPECT_EQ(list.backdropKey, firstKey);
    paint();
    EXPECT_TRUE(pixels() == first);
    // New pixels in a layer's picture are a new look too.
    background->set(5, 5, rgba(255, 255, 255));
    background->touch();
    useBackdrop();
    // The quads are the same as before; the touched picture by itself must change the key, or the
    // kept backdrop would be shown again.
    EXPECT_NE(list.backdropKey, firstKey);
    paint();
    // Row 5, column 5 of a canvas 540 wide. The quads in top stay clear of it, and the shade above
    // it is partly transparent, so the new texel shows through.
    EXPECT_NE(pixels()[5 * 540 + 5], first[5 * 540 + 5]);
}

}  // namespace
