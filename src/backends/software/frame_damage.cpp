#include "backends/software/frame_damage.h"

#include <algorithm>
#include <utility>

namespace tf {
namespace {

// The target is marked in cells of this many pixels a side: fine enough that a falling tile
// repaints little more than where it was and is, coarse enough that marking is cheap.
constexpr int kCell = 16;
// Past this share of the target, painting it whole costs no more than painting it in pieces.
constexpr double kMostOfTheTarget = 0.7;

}  // namespace

PixelRect PixelRect::intersect(const PixelRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

bool QuadMark::sameLook(const QuadMark& o) const {
    const DrawQuad &a = quad, &b = o.quad;
    return image == o.image && version == o.version && a.sx == b.sx && a.sy == b.sy && a.sw == b.sw &&
           a.sh == b.sh && a.dx == b.dx && a.dy == b.dy && a.dw == b.dw && a.dh == b.dh &&
           a.tint.r == b.tint.r && a.tint.g == b.tint.g && a.tint.b == b.tint.b && a.tint.a == b.tint.a &&
           a.rotation == b.rotation && a.additive == b.additive && a.clip.x == b.clip.x &&
           a.clip.y == b.clip.y && a.clip.w == b.clip.w && a.clip.h == b.clip.h;
}

bool FrameDamage::changed(const std::vector<QuadMark>& marks, int width, int height,
                          std::vector<PixelRect>& rects) {
    rects.clear();
    const bool known = known_ && width == width_ && height == height_;
    std::swap(last_, before_);
    last_.assign(marks.begin(), marks.end());
    known_ = true, width_ = width, height_ = height;
    if (!known) return false;

    // A pixel that no changed quad covers, now or then, is the backdrop under the same quads in the
    // same order as before: those before the first change and those after the last one.
    const std::vector<QuadMark>& now = marks;
    const std::vector<QuadMark>& before = before_;
    std::size_t head = 0;
    while (head < now.size() && head < before.size() && now[head].sameLook(before[head])) ++head;
    std::size_t tail = 0;
    while (tail < now.size() - head && tail < before.size() - head &&
           now[now.size() - 1 - tail].sameLook(before[before.size() - 1 - tail]))
        ++tail;

    const int columns = (width + kCell - 1) / kCell, rows = (height + kCell - 1) / kCell;
    cells_.assign(std::size_t(columns) * rows, 0);
    long marked = 0;
    auto mark = [&](const PixelRect& box) {
        const PixelRect r = box.intersect({0, 0, width, height});
        if (r.empty()) return;
        for (int cy = r.y0 / kCell; cy <= (r.y1 - 1) / kCell; ++cy)
            for (int cx = r.x0 / kCell; cx <= (r.x1 - 1) / kCell; ++cx) {
                std::uint8_t& cell = cells_[std::size_t(cy) * columns + cx];
                marked += !cell;
                cell = 1;
            }
    };
    for (std::size_t i = head; i < now.size() - tail; ++i) mark(now[i].box);
    for (std::size_t i = head; i < before.size() - tail; ++i) mark(before[i].box);
    if (double(marked) > kMostOfTheTarget * double(columns) * rows) return false;

    // Runs of marked cells along each row of cells, and a run carried down while the row below has
    // the very same run: falling tiles make tall rectangles, not a stack of strips.
    std::vector<PixelRect> open, carried;
    for (int cy = 0; cy < rows; ++cy) {
        carried.clear();
        const int y0 = cy * kCell, y1 = std::min(height, y0 + kCell);
        for (int cx = 0; cx < columns;) {
            if (!cells_[std::size_t(cy) * columns + cx]) {
                ++cx;
                continue;
            }
            const int start = cx;
            while (cx < columns && cells_[std::size_t(cy) * columns + cx]) ++cx;
            const int x0 = start * kCell, x1 = std::min(width, cx * kCell);
            auto same = std::find_if(open.begin(), open.end(),
                                     [&](const PixelRect& r) { return r.x0 == x0 && r.x1 == x1; });
            if (same != open.end()) {
                same->y1 = y1;
                carried.push_back(*same);
                open.erase(same);
            } else {
                carried.push_back({x0, y0, x1, y1});
            }
        }
        rects.insert(rects.end(), open.begin(), open.end());  // runs that stop above this row
        std::swap(open, carried);
    }
    rects.insert(rects.end(), open.begin(), open.end());
    return true;
}

}  // namespace tf
