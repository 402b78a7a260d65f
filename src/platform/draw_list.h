#pragma once
// The draw list: what one frame shows, in canvas pixels, built by the engine and painted by a
// backend renderer (the GPU one in a window, the software one for screenshots).
#include <cstdint>
#include <vector>

#include "platform/image.h"

namespace tf {

// The canvas is the game's logical screen: 540 x 960 pixels, portrait, origin top left, y down.
// Backends scale it to the window, letterboxed to keep 9:16.
inline constexpr int kCanvasWidth = 540;
inline constexpr int kCanvasHeight = 960;

struct ClipRect {
    int x = 0, y = 0, w = kCanvasWidth, h = kCanvasHeight;
};

// One textured quad. `src` is in image pixels (x, y from the top left), `dst` in canvas pixels
// (top left corner and size). The image's colour is multiplied by `tint`. A quad with no image
// is a solid rectangle of colour `tint`. `rotation` turns the quad about its centre, in degrees,
// counter-clockwise on screen.
struct DrawQuad {
    const Image* image = nullptr;
    float sx = 0, sy = 0, sw = 0, sh = 0;
    float dx = 0, dy = 0, dw = 0, dh = 0;
    Color tint;
    float rotation = 0;
    bool additive = false;  // glow particles add light instead of covering
    ClipRect clip;
};

struct DrawList {
    Color clearColor{0, 0, 0, 1};
    // The layers that never move (a backdrop picture, its shade, field lines), under every quad.
    // A renderer paints them over the clear colour once into one opaque picture and then only
    // copies that, blending off, for as long as `backdropKey` stays the same. The key covers
    // everything the picture is made of, clear colour included; 0 when there are no layers.
    std::vector<DrawQuad> backdrop;
    std::uint64_t backdropKey = 0;
    std::vector<DrawQuad> quads;
    void clear() {
        quads.clear();
        backdrop.clear();
        backdropKey = 0;
    }
};

// The backdrop key of a list of layers over a clear colour.
std::uint64_t backdropKeyOf(Color clear, const std::vector<DrawQuad>& layers);

// Paints a draw list. The software renderer paints into an Image; the GPU renderer into a window.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void render(const DrawList& list) = 0;
};

}  // namespace tf
