/*
 * Checks how a 540 x 960 canvas is fitted into a window and how points are carried between the
 * two. Letterbox::fit turns a window size into an offset and a scale, and canvasToWindow and
 * windowToCanvas both work from that result. The tests cover the fit itself, a window of no size,
 * the trip there and back, and points that fall in the bars.
 */
#include <gtest/gtest.h>

#include "backends/sdl/letterbox.h"

namespace tf::sdl {
namespace {

struct FitCase {
    int w, h;
    float x, y, scale;
};

TEST(SdlLetterbox, FitsTheCanvasCentredWithBarsOnTheSpareSides) {
    const FitCase cases[] = {
        {540, 960, 0, 0, 1},         // exact
        {1080, 1920, 0, 0, 2},       // exact, larger
        {800, 600, 231, 0, 0.625f},  // landscape: bars left and right, 231.25 rounds to 231
        {540, 1200, 0, 120, 1},      // tall phone: bars top and bottom
        {1000, 960, 230, 0, 1},      // wide: height decides
    };
    for (const FitCase& c : cases) {
        const Letterbox box = Letterbox::fit(c.w, c.h);
        EXPECT_FLOAT_EQ(box.x, c.x) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(box.y, c.y) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(box.scale, c.scale) << c.w << "x" << c.h;
    }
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
    EXPECT_FLOAT_EQ(w.x, 231 + 270 * 0.625f);
    EXPECT_FLOAT_EQ(w.y, 300);
}

TEST(SdlLetterbox, PointsInTheBarsClampToTheNearestCanvasEdge) {
    const Letterbox wide = Letterbox::fit(800, 600);
    EXPECT_EQ(windowToCanvas(wide, {10, 300}), (Vec2{0, 480}));
    EXPECT_EQ(windowToCanvas(wide, {790, -5}), (Vec2{540, 0}));
    const Letterbox tall = Letterbox::fit(540, 1200);
    EXPECT_EQ(windowToCanvas(tall, {100, 1190}), (Vec2{100, 960}));
}

}  // namespace
}  // namespace tf::sdl
