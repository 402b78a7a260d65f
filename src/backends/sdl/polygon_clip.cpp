#include "backends/sdl/polygon_clip.h"

#include <algorithm>

namespace tf::sdl {
namespace {

// One Sutherland-Hodgman pass: keeps the side of the line `coord(axis) = bound` where
// `sign * (coord - bound) >= 0`.
int clipEdge(const ClipVertex* in, int count, ClipVertex* out, bool alongY, float bound, float sign) {
    auto distance = [&](const ClipVertex& p) { return sign * ((alongY ? p.y : p.x) - bound); };
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const ClipVertex& a = in[i];
        const ClipVertex& b = in[(i + 1) % count];
        const float da = distance(a), db = distance(b);
        if (da >= 0) out[n++] = a;
        if ((da >= 0) != (db >= 0)) {
            const float t = da / (da - db);
            out[n++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t,
                        a.v + (b.v - a.v) * t};
        }
    }
    return n;
}

}  // namespace

int clipToRect(ClipVertex* poly, int count, float x0, float y0, float x1, float y1) {
    // Most quads lie wholly inside their clip; leave those untouched.
    const bool inside = std::all_of(poly, poly + count, [&](const ClipVertex& p) {
        return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
    });
    if (inside) return count;
    ClipVertex scratch[kMaxClippedVertices];
    count = clipEdge(poly, count, scratch, false, x0, 1);
    count = clipEdge(scratch, count, poly, false, x1, -1);
    count = clipEdge(poly, count, scratch, true, y0, 1);
    count = clipEdge(scratch, count, poly, true, y1, -1);
    return count;
}

}  // namespace tf::sdl
