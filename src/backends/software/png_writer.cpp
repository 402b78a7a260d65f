// A minimal PNG encoder on zlib: one IHDR, one IDAT, IEND. Each row gets the filter that makes
// it smallest by the usual sum-of-magnitudes guess, which keeps smooth gradients compact.
#include "backends/software/png_writer.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

#include "platform/ui/pixel.h"

namespace tf {
namespace {

// Writes the most significant byte first, the order PNG uses for every integer: 0x01020304 is
// appended as 1, 2, 3, 4.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v >> 24));
    out.push_back(std::uint8_t(v >> 16));
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}

// The length counts only the data, while the CRC covers the type and the data but not the length,
// so typeAt marks where the checksum starts.
void putChunk(std::vector<std::uint8_t>& out, std::string_view type, const std::vector<std::uint8_t>& data) {
    putU32(out, std::uint32_t(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeAt, uInt(out.size() - typeAt));
    putU32(out, std::uint32_t(crc));
}

// Picks the neighbour closest to left + up - upLeft. Ties go to left, then up, and a decoder must
// break them the same way to rebuild the row. With left 10, up 20 and upLeft 15, p is 15, the
// distances are 5, 5 and 0, and 15 is returned.
std::uint8_t paeth(int left, int up, int upLeft) {
    const int p = left + up - upLeft;
    const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
    if (pa <= pb && pa <= pc) return std::uint8_t(left);
    return std::uint8_t(pb <= pc ? up : upLeft);
}

// Filters one row of RGBA bytes with each of the five PNG filters and appends the cheapest.
void appendFilteredRow(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& row,
                       const std::vector<std::uint8_t>& prev) {
    // Both rows hold unfiltered bytes, and prev must be at least as long as row because it is read
    // at the same index.
    const std::size_t n = row.size();
    std::array<std::vector<std::uint8_t>, 5> candidates;
    std::array<std::uint64_t, 5> cost{};
    for (int f = 0; f < 5; ++f) {
        auto& c = candidates[f];
        c.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            // The byte four back is the same channel of the pixel to the left; the first pixel has
            // none and uses 0.
            const int left = i >= 4 ? row[i - 4] : 0;
            const int up = prev[i];
            const int upLeft = i >= 4 ? prev[i - 4] : 0;
            int predicted = 0;
            switch (f) {
                case 1:
                    predicted = left;
                    break;
                case 2:
                    predicted = up;
                    break;
                case 3:
                    predicted = (left + up) / 2;
                    break;
                case 4:
                    predicted = paeth(left, up, upLeft);
                    break;
                default:
                    break;
            }
            // The difference wraps modulo 256, which a decoder undoes by adding the prediction
            // back. A byte of 5 predicted as 10 is stored as 251 but costs 5, since the cost reads
            // it as signed -5.
            c[i] = std::uint8_t(row[i] - predicted);
            cost[f] += std::uint64_t(std::abs(int(std::int8_t(c[i]))));
        }
    }
    int best = 0;
    // Strict comparison lets the lower filter number win a tie.
    for (int f = 1; f < 5; ++f)
        if (cost[f] < cost[best]) best = f;
    // The filter number leads its row so that a decoder knows which prediction to undo.
    out.push_back(std::uint8_t(best));
    out.insert(out.end(), candidates[best].begin(), candidates[best].end());
}

}  // namespace

bool writePng(const Image& image, const std::filesystem::path& path) {
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0) return false;

    std::vector<std::uint8_t> raw;
    // The extra byte per row holds the filter number.
    raw.reserve((std::size_t(w) * 4 + 1) * h);
    // The first row is predicted from a row of zeros above it.
    std::vector<std::uint8_t> row(std::size_t(w) * 4), prev(std::size_t(w) * 4, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = image.at(x, y);
            row[std::size_t(x) * 4 + 0] = std::uint8_t(pixel::r(p));
            row[std::size_t(x) * 4 + 1] = std::uint8_t(pixel::g(p));
            row[std::size_t(x) * 4 + 2] = std::uint8_t(pixel::b(p));
            row[std::size_t(x) * 4 + 3] = std::uint8_t(pixel::a(p));
        }
        appendFilteredRow(raw, row, prev);
        // The unfiltered row becomes the next one's prev; the other buffer is completely
        // overwritten on the next pass.
        std::swap(row, prev);
    }

    // Holds the buffer's capacity going in and the compressed length coming out, hence the resize
    // afterwards.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK) return false;
    packed.resize(packedSize);

    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putU32(header, std::uint32_t(w));
    putU32(header, std::uint32_t(h));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filter, no interlace
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", packed);
    putChunk(file, "IEND", {});

    // Opened only once compression has succeeded, so an earlier failure leaves an existing file
    // untouched.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    // Flushing here lets a failed buffered write show in the result.
    return bool(out.flush());
}

}  // namespace tf
