/*
 * decode loads the whole file, walks its chunks in order, joins the IDAT data, inflates it in one
 * call and undoes the row filters into rgba. A file it can't finish throws nothing here: the
 * result keeps what was read so far, with rgba left empty. The signature, checksums, bit depth,
 * colour type and interlace are only recorded, for the caller to check.
 */
#pragma once
// Reads back the PNGs the game writes (8-bit RGBA, no interlace, any of the five row filters):
// for checking the writer, and for comparing fresh screenshots with the committed ones.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tf::test {

// Big-endian, as PNG stores its numbers: 00 00 01 02 gives 258. The caller makes sure that four
// bytes exist from `at`.
inline std::uint32_t readU32(const std::vector<std::uint8_t>& b, std::size_t at) {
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
    // interlace stays -1 until a 13-byte IHDR is read, which tells a missing header from a 0 in
    // the file.
    int width = 0, height = 0, bitDepth = 0, colourType = 0, interlace = -1;
    std::vector<std::uint8_t> rgba;
};

// Picks the neighbour nearest to a + b - c, ties going to a, then b. With a=10, b=20, c=12 the
// estimate is 18, the distances are 8, 2 and 6, and b wins.
inline std::uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return std::uint8_t(a);
    return std::uint8_t(pb <= pc ? b : c);
}

inline DecodedPng decode(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodedPng png;
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.signatureOk = b.size() >= 8 && std::equal(signature, signature + 8, b.begin());
    std::vector<std::uint8_t> idat;
    for (std::size_t at = 8; at + 12 <= b.size();) {
        const std::uint32_t len = readU32(b, at);
        // A length that runs past the end of the file stops the walk; earlier chunks are kept.
        if (at + 12 + len > b.size()) break;
        Chunk c{std::string(b.begin() + long(at) + 4, b.begin() + long(at) + 8),
                std::vector<std::uint8_t>(b.begin() + long(at) + 8, b.begin() + long(at + 8 + len)), false};
        // The checksum covers type and data but not the length, hence len + 4 bytes from at + 4.
        c.crcOk = crc32(0L, b.data() + at + 4, uInt(len + 4)) == readU32(b, at + 8 + len);
        if (c.type == "IDAT") idat.insert(idat.end(), c.data.begin(), c.data.end());
        if (c.type == "IHDR" && c.data.size() == 13) {
            png.width = int(readU32(c.data, 0)), png.height = int(readU32(c.data, 4));
            png.bitDepth = c.data[8], png.colourType = c.data[9], png.interlace = c.data[12];
        }
        png.chunks.push_back(std::move(c));
        at += 12 + len;
    }
    const std::size_t stride = std::size_t(png.width) * 4;
    // Each row has one filter byte before its pixels: 2 by 3 pixels need (8 + 1) * 3 = 27 bytes.
    std::vector<std::uint8_t> raw((stride + 1) * png.height);
    uLongf rawSize = uLongf(raw.size());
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
            // Neighbours come from the rebuilt bytes in rgba, not the filtered line, and count as
            // 0 outside the picture.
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
                    pred = (a + u) / 2;
                    break;
                case 4:
                    pred = paeth(a, u, c);
                    break;
                default:
                    break;
            }
            // The sum wraps modulo 256: 250 + 10 gives 4.
            out[i] = std::uint8_t(line[i] + pred);
        }
    }
    return png;
}

}  // namespace tf::test
