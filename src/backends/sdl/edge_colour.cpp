/*
 * Copies the picture and recolours the copy's pixels of alpha 0 from the 3 by 3 block around each,
 * clipped at the borders. Colours are read from the untouched source, so a filled-in colour cannot
 * spread on to the next transparent pixel.
 */
#include "backends/sdl/edge_colour.h"

#include <algorithm>

namespace tf::sdl {

std::vector<std::uint32_t> withEdgeColour(const Image& image) {
    const int w = image.width(), h = image.height();
    std::vector<std::uint32_t> out(image.pixels(), image.pixels() + std::size_t(w) * h);
    // Bytes R, G, B, A in memory order on every machine, so work on bytes.
    const auto* src = reinterpret_cast<const std::uint8_t*>(image.pixels());
    auto* dst = reinterpret_cast<std::uint8_t*>(out.data());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t at = (std::size_t(y) * w + x) * 4;
            if (src[at + 3] != 0) continue;
            unsigned sum[3] = {0, 0, 0}, weight = 0;
            for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1); ++ny) {
                for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx) {
                    const std::uint8_t* n = src + (std::size_t(ny) * w + nx) * 4;
                    for (int c = 0; c < 3; ++c) sum[c] += n[c] * unsigned(n[3]);
                    weight += n[3];
                }
            }
            if (weight == 0) continue;
            // Half the weight is added to round to nearest: two neighbours of alpha 1 with reds 10
            // and 11 give (21 + 1) / 2 = 11.
            for (int c = 0; c < 3; ++c) dst[at + c] = std::uint8_t((sum[c] + weight / 2) / weight);
        }
    }
    return out;
}

}  // namespace tf::sdl
