/*
 * Checks withEdgeColour on tiny images: a fully transparent pixel takes the alpha-weighted colour
 * of its visible neighbours but stays invisible, while a partly visible one is returned untouched.
 */
#include <gtest/gtest.h>

#include "backends/sdl/edge_colour.h"

namespace tf::sdl {
namespace {

Color at(const std::vector<std::uint32_t>& px, int width, int x, int y) {
    // Pixels lie row by row, so width must be the image's own: (1, 1) in a 2-wide image is index
    // 3.
    return Image::unpack(px[std::size_t(y) * width + x]);
}

TEST(SdlEdgeColour, TransparentNeighboursTakeTheVisibleColourAndKeepTheirAlpha) {
    // Relies on pixels that are never set starting as transparent black.
    Image img(4, 1);
    img.set(0, 0, Image::pack({1, 0, 0, 1}));
    const auto px = withEdgeColour(img);
    EXPECT_EQ(at(px, 4, 0, 0), (Color{1, 0, 0, 1}));
    EXPECT_EQ(at(px, 4, 1, 0), (Color{1, 0, 0, 0}));  // next to red: red, still invisible
    EXPECT_EQ(at(px, 4, 2, 0), (Color{0, 0, 0, 0}));  // only transparent neighbours: unchanged
}

TEST(SdlEdgeColour, MixesNeighboursByTheirAlpha) {
    Image img(3, 1);
    img.set(0, 0, Image::pack({1, 0, 0, 1}));
    img.set(2, 0, Image::pack({0, 0, 1, 1.f / 3}));
    const Color mid = at(withEdgeColour(img), 3, 1, 0);
    // Weights are the alphas 1 and 1/3, so red gets 1 / (4/3) = 0.75 and blue the remaining 0.25.
    EXPECT_NEAR(mid.r, 0.75f, 0.01f);
    EXPECT_NEAR(mid.b, 0.25f, 0.01f);
    EXPECT_EQ(mid.a, 0);
}

TEST(SdlEdgeColour, PartlyVisiblePixelsAreLeftAlone) {
    Image img(2, 2);
    img.set(0, 0, Image::pack({1, 1, 1, 1}));
    img.set(1, 0, Image::pack({0, 0, 0, 0.5f}));
    const auto px = withEdgeColour(img);
    // Compares packed values, so even a rounding difference fails.
    EXPECT_EQ(px[1], img.at(1, 0));
    // The white corner reaches (1, 1) diagonally, weighted against the half-visible black pixel.
    EXPECT_NEAR(at(px, 2, 1, 1).r, 255.f / (255 + 128), 0.01f);
}

}  // namespace
}  // namespace tf::sdl
