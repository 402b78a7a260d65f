#pragma once
// Which parts of the target a frame must paint again. Most of a frame is what the last one showed:
// the composed backdrop, a HUD that waits for the next hit. Comparing the frame's quads with the
// last frame's tells what moved or changed; only the pixels those quads covered, then or now, are
// painted again, and every other pixel keeps what it holds.
#include <cstdint>
#include <vector>

#include "platform/ui/draw_list.h"
#include "platform/ui/image.h"

namespace tf {

// Pixels x0 to x1, y0 to y1 of the target, the ends excluded.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    PixelRect intersect(const PixelRect& o) const;
};

// One quad as a frame draws it: what it looks like and every pixel it may write.
struct QuadMark {
    DrawQuad quad;  // its image is compared by id and version, not by address
    std::uint64_t image = 0, version = 0;
    PixelRect box;
    static QuadMark of(const DrawQuad& q, PixelRect box = {}) {
        return {q, q.image ? q.image->id() : 0, q.image ? q.image->version() : 0, box};
    }
    bool sameLook(const QuadMark& o) const;
};

class FrameDamage {
public:
    // The rectangles to paint again, given the frame's quads in drawing order, for a target that
    // holds the last frame given here over the same backdrop. Empty when nothing changed. False
    // when the whole target must be painted: the first frame, or one that changes most of it.
    bool changed(const std::vector<QuadMark>& marks, int width, int height, std::vector<PixelRect>& rects);
    // The target no longer holds the last frame: the next one is painted whole.
    void forget() { known_ = false; }

private:
    std::vector<QuadMark> last_, before_;  // the last frame's, and the one before (kept for its room)
    bool known_ = false;
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> cells_;
};

}  // namespace tf
