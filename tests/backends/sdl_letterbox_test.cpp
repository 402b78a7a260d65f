#include <gtest/gtest.h>

#include "backends/sdl/letterbox.h"
#include "platform/ui/screen.h"

namespace tf::sdl {
namespace {

struct FitCase {
    int w, h;
    float x, y, scale, canvasW, canvasH;
};

TEST(SdlLetterbox, FillsPortraitWindowsAndCentresTheNearestBoundInOthers) {
    const FitCase cases[] = {
        {540, 960, 0, 0, 1, 540, 960},         // the design screen
        {1080, 1920, 0, 0, 2, 540, 960},       // 9:16, larger
        {1080, 2340, 0, 0, 2, 540, 1170},      // a tall phone: the canvas grows downwards
        {540, 1260, 0, 0, 1, 540, 1260},       // 9:21, the tallest bound
        {720, 960, 0, 0, 1, 720, 960},         // 3:4, the widest bound
        {800, 600, 175, 0, 0.625f, 720, 960},  // landscape: 3:4 with bars left and right
        {1000, 960, 140, 0, 1, 720, 960},      // wider than 3:4: height decides
        {540, 1400, 0, 70, 1, 540, 1260},      // taller than 9:21: bars top and bottom
    };
    for (const FitCase& c : cases) {
        const Letterbox box = Letterbox::fit(c.w, c.h);
        EXPECT_FLOAT_EQ(box.x, c.x) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(box.y, c.y) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(box.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(box.width, c.canvasW) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(box.height, c.canvasH) << c.w << "x" << c.h;
    }
}

TEST(SdlLetterbox, AHighDpiWindowMapsTouchesOntoTheCanvasOfItsPixels) {
    // The renderer has twice the window's pixels; the canvas is worked out from those.
    const ScreenLayout pixels = ScreenLayout::fit(1600, 1200);
    const Letterbox box = Letterbox::inWindow(pixels, 800, 600);
    EXPECT_FLOAT_EQ(box.x, 175);
    EXPECT_FLOAT_EQ(box.scale, 0.625f);
    EXPECT_FLOAT_EQ(box.width, pixels.canvasWidth);
    // A touch on a window point lands where the pixel under it was painted.
    const Letterbox painted = Letterbox::fit(1600, 1200);
    const Vec2 canvas = windowToCanvas(box, {400, 250});
    const Vec2 pixel = canvasToWindow(painted, canvas);
    EXPECT_NEAR(pixel.x, 800, 1e-3f);
    EXPECT_NEAR(pixel.y, 500, 1e-3f);
}

TEST(SdlLetterbox, MinimisedWindowKeepsTheMappingFinite) {
    const Vec2 p = windowToCanvas(Letterbox::fit(0, 0), {10, 10});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(SdlLetterbox, CanvasPointsSurviveTheRoundTrip) {
    const Letterbox box = Letterbox::fit(800, 600);
    for (Vec2 p : {Vec2{0, 0}, Vec2{270, 480}, Vec2{540, 960}, Vec2{12.5f, 900.25f}}) {
        const Vec2 back = windowToCanvas(box, canvasToWindow(box, p));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
    }
    const Vec2 w = canvasToWindow(box, {270, 480});
    EXPECT_FLOAT_EQ(w.x, 175 + 270 * 0.625f);
    EXPECT_FLOAT_EQ(w.y, 300);
}

TEST(SdlLetterbox, PointsInTheBarsClampToTheNearestCanvasEdge) {
    const Letterbox wide = Letterbox::fit(800, 600);
    EXPECT_EQ(windowToCanvas(wide, {10, 300}), (Vec2{0, 480}));
    EXPECT_EQ(windowToCanvas(wide, {790, -5}), (Vec2{720, 0}));
    const Letterbox tall = Letterbox::fit(540, 1400);
    EXPECT_EQ(windowToCanvas(tall, {100, 1350}), (Vec2{100, 1260}));
}

}  // namespace
}  // namespace tf::sdl
