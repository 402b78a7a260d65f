/*
 * Cuts textured polygons against a rectangle and checks the vertex count, the area and the texture
 * coordinates of what remains. clipToRect works in place and returns the new count, so the arrays
 * are sized for kMaxClippedVertices and not for the four corners they start with.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "backends/sdl/polygon_clip.h"

namespace tf::sdl {
namespace {

// A 100 x 100 square at (0, 0) with texture coordinates 0..1.
struct Square {
    ClipVertex v[kMaxClippedVertices] = {{0, 0, 0, 0}, {100, 0, 1, 0}, {100, 100, 1, 1}, {0, 100, 0, 1}};
};

// Shoelace formula: the modulo joins the last vertex to the first, and the absolute value makes
// the winding direction irrelevant. With n = 0 the result is 0.
float area(const ClipVertex* p, int n) {
    float twice = 0;
    for (int i = 0; i < n; ++i) twice += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
    return std::abs(twice) / 2;
}

TEST(SdlPolygonClip, PolygonInsideIsLeftAsItIs) {
    Square s;
    ASSERT_EQ(clipToRect(s.v, 4, -1, -1, 200, 200), 4);
    EXPECT_EQ(s.v[2].x, 100);
    EXPECT_EQ(s.v[2].u, 1);
}

TEST(SdlPolygonClip, CutEdgesCarryProportionalTextureCoordinates) {
    Square s;
    // The bounds are left, top, right and bottom, so x 25..100 and y 0..60 of the square remain.
    const int n = clipToRect(s.v, 4, 25, -10, 200, 60);
    ASSERT_EQ(n, 4);
    EXPECT_FLOAT_EQ(area(s.v, n), 75 * 60);
    for (int i = 0; i < n; ++i) {
        EXPECT_GE(s.v[i].x, 25 - 1e-4f);
        EXPECT_LE(s.v[i].y, 60 + 1e-4f);
        EXPECT_FLOAT_EQ(s.v[i].u, s.v[i].x / 100);  // the texture stays glued to the square
        EXPECT_FLOAT_EQ(s.v[i].v, s.v[i].y / 100);
    }
}

TEST(SdlPolygonClip, DiamondCutByAllFourEdgesBecomesAnOctagon) {
    ClipVertex d[kMaxClippedVertices] = {
        {50, 0, 0.5f, 0}, {100, 50, 1, 0.5f}, {50, 100, 0.5f, 1}, {0, 50, 0, 0.5f}};
    // Each tip is replaced by two cut points, which makes 4 * 2 = 8 vertices.
    const int n = clipToRect(d, 4, 10, 10, 90, 90);
    ASSERT_EQ(n, 8);
    // The diamond (area 5000) loses four tips, each 10 high on a base of 20.
    EXPECT_NEAR(area(d, n), 5000 - 4 * 100, 1e-2f);
}

TEST(SdlPolygonClip, PolygonOutsideOrOnlyTouchingLeavesNothingToDraw) {
    Square far;
    EXPECT_LT(clipToRect(far.v, 4, 200, 200, 300, 300), 3);
    Square touching;
    // The square meets the rectangle along x = 100 alone. A flat polygon may remain, so the area
    // is checked and not the count.
    const int n = clipToRect(touching.v, 4, 100, 0, 200, 100);
    EXPECT_NEAR(area(touching.v, n), 0, 1e-3f);
}

}  // namespace
}  // namespace tf::sdl
