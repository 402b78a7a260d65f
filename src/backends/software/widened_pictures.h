#pragma once
// Pictures resampled across once: each texel row of a quad's source mixed into the pixel columns
// the quad covers. A quad that falls straight down (a tile) keeps its columns frame after frame
// while its rows move by a fraction of a pixel, so a frame then mixes only two of these rows for
// each row it paints, where it would otherwise mix texels both ways.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "backends/software/texel_taps.h"

namespace tf {

class WidenedPictures {
public:
    struct Key {
        std::uint64_t id = 0, version = 0;
        float sx = 0, sw = 0;  // texels read across
        float x0 = 0, x1 = 0;  // the quad's edges in target pixels
        int left = 0, right = 0, minY = 0, maxY = 0;
        bool operator==(const Key&) const = default;
    };
    struct Widened {
        int left = 0, width = 0,
            firstRow = 0;                   // target column of the first pixel, texel row of the first row
        std::vector<std::uint32_t> pixels;  // empty: not made yet, or not worth it
        std::uint64_t lastFrame = 0;
        bool made = false;  // tried once the quad came back in a later frame
        const std::uint32_t* row(int texelRow) const {
            return pixels.data() + std::size_t(texelRow - firstRow) * std::size_t(width);
        }
    };

    // The quad's texel rows resampled across its columns `key.left` to `key.right`, made when the
    // quad comes back in a later frame; null until then, or where it is not worth keeping (too
    // big, or shrunk so much that most texels fall between pixels).
    const Widened* find(const Key& key, const Texels& tex, double u0, double du, std::uint64_t frame);
    // Drops what no frame has drawn for a while.
    void forgetUnused(std::uint64_t frame);

private:
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    std::unordered_map<Key, Widened, KeyHash> pictures_;
    std::size_t pixels_ = 0;
    ColumnTaps taps_;
    std::vector<std::uint64_t> spread_;
};

}  // namespace tf
