// Screenshots are only useful if any viewer opens them: the file must be a valid PNG whose
// pixels decode back to the picture exactly.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backends/software/png_writer.h"
#include "support/png_reader.h"

namespace {

namespace fs = std::filesystem;
using tf::test::Chunk;
using tf::test::decode;
using tf::test::DecodedPng;

// Gives a test its own temporary folder, made before its body and removed with everything in it
// afterwards, even when an assertion ends the body early.
class SoftwarePngTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id separates runs going on at the same time, and the test name separates the
        // tests within one run.
        dir = fs::temp_directory_path() / ("tilefall_png_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(SoftwarePngTest, RoundTripKeepsEveryPixelAndChunkCrc) {
    // Smooth, noisy and flat areas, so that each row filter wins somewhere.
    tf::Image img(37, 23);
    // The fixed seed gives the same noise in every run, and unsigned arithmetic may wrap without
    // harm.
    unsigned seed = 12345;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            // Takes bits 16 to 23, because the low bits of such a generator repeat after a short
            // cycle.
            const float noise = float((seed >> 16) & 255) / 255.f;
            const tf::Color c = y < 8 ? tf::Color{x / 36.f, y / 22.f, 0.5f, 1}
                                      : (y < 16 ? tf::Color{noise, 1 - noise, noise * 0.5f, noise}
                                                : tf::Color{0.2f, 0.4f, 0.6f, 0.8f});
            img.set(x, y, tf::Image::pack(c));
        }
    const fs::path file = dir / "round.png";
    ASSERT_TRUE(tf::writePng(img, file));

    const DecodedPng png = decode(file);
    EXPECT_TRUE(png.signatureOk);
    // The least a PNG can hold is a header, one data chunk and the end chunk; the data may be
    // split over more.
    ASSERT_GE(png.chunks.size(), 3u);
    EXPECT_EQ(png.chunks.front().type, "IHDR");
    EXPECT_EQ(png.chunks.back().type, "IEND");
    for (const Chunk& c : png.chunks) EXPECT_TRUE(c.crcOk) << c.type;
    EXPECT_EQ(png.width, 37);
    EXPECT_EQ(png.height, 23);
    EXPECT_EQ(png.bitDepth, 8);
    // Colour type 6 is RGBA, so at 8 bits a pixel takes four bytes, which the size and index below
    // rely on.
    EXPECT_EQ(png.colourType, 6);
    EXPECT_EQ(png.interlace, 0);
    ASSERT_EQ(png.rgba.size(), std::size_t(37 * 23 * 4));
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // Reads the stored pixel back instead of computing the colour again, so that precision
            // lost in pack is not blamed on the file.
            const tf::Color c = tf::Image::unpack(img.at(x, y));
            // Rows follow each other without padding: pixel (1, 2) starts at (2 * 37 + 1) * 4 =
            // 300.
            const std::uint8_t* p = &png.rgba[(std::size_t(y) * 37 + x) * 4];
            ASSERT_EQ(p[0], std::lround(c.r * 255)) << x << "," << y;
            ASSERT_EQ(p[1], std::lround(c.g * 255)) << x << "," << y;
            ASSERT_EQ(p[2], std::lround(c.b * 255)) << x << "," << y;
            ASSERT_EQ(p[3], std::lround(c.a * 255)) << x << "," << y;
        }
}

TEST_F(SoftwarePngTest, OverwritesAnExistingFile) {
    const fs::path file = dir / "again.png";
    tf::Image big(64, 64), small(2, 2);
    ASSERT_TRUE(tf::writePng(big, file));
    // The second picture is much smaller, so leftovers of the first would show in the decoded
    // size.
    ASSERT_TRUE(tf::writePng(small, file));
    const DecodedPng png = decode(file);
    EXPECT_EQ(png.width, 2);
    EXPECT_EQ(png.rgba.size(), 16u);
}

TEST_F(SoftwarePngTest, RefusesEmptyImagesAndUnwritablePaths) {
    tf::Image empty(0, 5), ok(2, 2);
    EXPECT_FALSE(tf::writePng(empty, dir / "empty.png"));
    // A refused picture must not leave a file behind either.
    EXPECT_FALSE(fs::exists(dir / "empty.png"));
    // The parent folders do not exist, and the writer reports failure instead of creating them.
    EXPECT_FALSE(tf::writePng(ok, dir / "missing" / "folder" / "x.png"));
}

}  // namespace
