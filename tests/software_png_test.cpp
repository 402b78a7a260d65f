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

namespace {

namespace fs = std::filesystem;

// Reads big-endian, the byte order PNG uses for lengths, CRCs and dimensions: bytes 0, 0, 1, 2
// give 258. There is no bounds check, so the caller must know that four bytes remain from `at`.
std::uint32_t readU32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 |
           b[at + 3];
}

struct Chunk {
    std::string type;
    std::vector<std::uint8_t> data;
    bool crcOk;
};

// A small reader for what the writer produces: chunks with CRCs, zlib data, the five filters.
struct DecodedPng {
    bool signatureOk = false;
    std::vector<Chunk> chunks;
    // `interlace` starts at -1 because 0 is a real value (not interlaced), so a file without a
    // usable IHDR cannot pass the check for 0.
    int width = 0, height = 0, bitDepth = 0, colourType = 0, interlace = -1;
    // Stays empty unless the pixel data inflates to exactly the expected size, so check its size
    // before indexing.
    std::vector<std::uint8_t> rgba;
};

// Picks whichever of left (a), above (b) and upper-left (c) is nearest to a + b - c. Ties go to a,
// then b, and that order must match the encoder's or pixels decode wrongly. With a=10, b=20, c=15
// the estimate is 15, so c wins.
std::uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return std::uint8_t(a);
    return std::uint8_t(pb <= pc ? b : c);
}

DecodedPng decode(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodedPng png;
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.signatureOk = b.size() >= 8 && std::equal(signature, signature + 8, b.begin());
    std::vector<std::uint8_t> idat;
    // Twelve bytes is the smallest chunk: length, type and CRC around no data.
    for (std::size_t at = 8; at + 12 <= b.size();) {
        const std::uint32_t len = readU32(b, at);
        // A length that runs past the end of the file stops the walk, keeping the chunks read so
        // far.
        if (at + 12 + len > b.size()) break;
        Chunk c{std::string(b.begin() + long(at) + 4, b.begin() + long(at) + 8),
                std::vector<std::uint8_t>(b.begin() + long(at) + 8, b.begin() + long(at + 8 + len)), false};
        // The CRC covers the four type bytes and the data but not the length field, hence the
        // start at `at + 4`.
        c.crcOk = crc32(0L, b.data() + at + 4, uInt(len + 4)) == readU32(b, at + 8 + len);
        // One zlib stream may be split over several IDAT chunks, so the pieces are joined before
        // inflating.
        if (c.type == "IDAT") idat.insert(idat.end(), c.data.begin(), c.data.end());
        if (c.type == "IHDR" && c.data.size() == 13) {
            png.width = int(readU32(c.data, 0)), png.height = int(readU32(c.data, 4));
            png.bitDepth = c.data[8], png.colourType = c.data[9], png.interlace = c.data[12];
        }
        png.chunks.push_back(std::move(c));
        at += 12 + len;
    }
    const std::size_t stride = std::size_t(png.width) * 4;
    // Each row is one filter byte followed by its pixels: a 37 by 23 picture needs (148 + 1) * 23
    // = 3427 bytes.
    std::vector<std::uint8_t> raw((stride + 1) * png.height);
    uLongf rawSize = uLongf(raw.size());
    // `uncompress` fails if the data overflows the buffer and sets `rawSize` to what it wrote, so
    // the last comparison catches a stream that is too short.
    if (raw.empty() || uncompress(raw.data(), &rawSize, idat.data(), uLong(idat.size())) != Z_OK ||
        rawSize != raw.size())
        return png;
    png.rgba.assign(stride * png.height, 0);
    for (int y = 0; y < png.height; ++y) {
        const std::uint8_t filter = raw[y * (stride + 1)];
        const std::uint8_t* line = &raw[y * (stride + 1) + 1];
        std::uint8_t* out = &png.rgba[y * stride];
        const std::uint8_t* up = y > 0 ? &png.rgba[(y - 1) * stride] : nullptr;
        for (std::size_t i = 0; i < stride; ++i) {
            // Neighbours come from bytes already decoded, four back for the same channel of the
            // previous pixel. Those outside the picture count as 0.
            const int a = i >= 4 ? out[i - 4] : 0, u = up ? up[i] : 0, c = (up && i >= 4) ? up[i - 4] : 0;
            int pred = 0;
            switch (filter) {
                case 1:
                    pred = a;
                    break;
                case 2:
                    pred = u;
                    break;
                case 3:
                    // The sum is an int, so it does not wrap at 256: 200 and 100 average to 150.
                    pred = (a + u) / 2;
                    break;
                case 4:
                    pred = paeth(a, u, c);
                    break;
                default:
                    break;
            }
            // Filtering works modulo 256, so the cast wraps on purpose: 250 + 10 gives 4.
            out[i] = std::uint8_t(line[i] + pred);
        }
    }
    return png;
}

class SoftwarePngTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests running at once out of each other's folders.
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
    unsigned seed = 12345;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // The fixed seed and wrapping unsigned arithmetic give the same noise on every run.
            seed = seed * 1103515245u + 12345u;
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
    // Also guards `front()` and `back()` below against an empty list.
    ASSERT_GE(png.chunks.size(), 3u);
    EXPECT_EQ(png.chunks.front().type, "IHDR");
    EXPECT_EQ(png.chunks.back().type, "IEND");
    for (const Chunk& c : png.chunks) EXPECT_TRUE(c.crcOk) << c.type;
    EXPECT_EQ(png.width, 37);
    EXPECT_EQ(png.height, 23);
    EXPECT_EQ(png.bitDepth, 8);
    // Colour type 6 is RGB with alpha, which the four-byte stride in `decode` relies on.
    EXPECT_EQ(png.colourType, 6);
    EXPECT_EQ(png.interlace, 0);
    ASSERT_EQ(png.rgba.size(), std::size_t(37 * 23 * 4));
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // The expected colour is read back from the image, so rounding in `pack` is not blamed
            // on the writer.
            const tf::Color c = tf::Image::unpack(img.at(x, y));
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
    // The larger picture goes first, so the second write has to replace a longer file.
    ASSERT_TRUE(tf::writePng(big, file));
    ASSERT_TRUE(tf::writePng(small, file));
    const DecodedPng png = decode(file);
    EXPECT_EQ(png.width, 2);
    EXPECT_EQ(png.rgba.size(), 16u);
}

TEST_F(SoftwarePngTest, RefusesEmptyImagesAndUnwritablePaths) {
    tf::Image empty(0, 5), ok(2, 2);
    EXPECT_FALSE(tf::writePng(empty, dir / "empty.png"));
    // A refused image must not leave a file behind either.
    EXPECT_FALSE(fs::exists(dir / "empty.png"));
    EXPECT_FALSE(tf::writePng(ok, dir / "missing" / "folder" / "x.png"));
}

}  // namespace
