#pragma once
// Cuts a convex polygon to an axis-aligned rectangle, carrying texture coordinates along.
// Clipping on the CPU keeps clip rects exact for rotated quads, lets quads with different clip
// rects share one draw call, and avoids SDL's software renderer, which drops textured
// triangles that its own clip rect cuts.
namespace tf::sdl {

struct ClipVertex {
    float x, y;  // position
    float u, v;  // texture coordinates
};

// A quad cut by four edges gains at most one corner per edge.
inline constexpr int kMaxClippedVertices = 8;

// Clips the `count` vertices in `poly` (capacity kMaxClippedVertices) to x0 <= x <= x1,
// y0 <= y <= y1, in place. Returns the new vertex count; fewer than 3 means nothing is left.
int clipToRect(ClipVertex* poly, int count, float x0, float y0, float x1, float y1);

}  // namespace tf::sdl
