#pragma once
// The draw list: what one frame shows, in canvas pixels, built by the engine and painted by a
// backend renderer (the GPU one in a window, the software one for screenshots).
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"

namespace tf {

// The canvas is the game's logical screen in canvas pixels, origin top left, y down: 540 x 960 on
// a 9:16 screen, grown along one side on others (platform/screen.h). Backends scale it to the
// game's area of the window.

// No clip: larger than any canvas.
struct ClipRect {
    int x = 0, y = 0, w = 1 << 20, h = 1 << 20;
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
    // Paint every pixel afresh rather than only what changed since the last frame, as a program
    // that clears each frame does (the window benchmark's empty floor).
    bool repaintAll = false;
    void clear() {
        quads.clear();
        backdrop.clear();
        backdropKey = 0;
    }
};

// The backdrop key of a list of layers over a clear colour.
std::uint64_t backdropKeyOf(Color clear, const std::vector<DrawQuad>& layers);

// What fills the letterbox bars around the game's area: the scene's background picture (its
// first backdrop layer, or a first quad that covers the canvas), enlarged to cover the whole
// output and dimmed, in output pixels. `view` is the game's area in the output and `scale` output
// pixels per canvas pixel. No image when the scene has no such picture (the bars keep the clear
// colour).
struct BarFill {
    DrawQuad quad;
};
BarFill barFill(const DrawList& list, Rect view, int outputWidth, int outputHeight, float scale);

// Paints a draw list. The software renderer paints into an Image; the GPU renderer into a window.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void render(const DrawList& list) = 0;
};

}  // namespace tf
