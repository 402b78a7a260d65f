#include "backends/sdl/letterbox.h"

#include <algorithm>

#include "platform/draw_list.h"

namespace tf::sdl {

Letterbox Letterbox::fit(int windowWidth, int windowHeight) {
    // A minimised window reports zero size; keep the mapping finite.
    if (windowWidth <= 0 || windowHeight <= 0) return {};
    const float scale = std::min(float(windowWidth) / kCanvasWidth, float(windowHeight) / kCanvasHeight);
    // Whole-pixel offsets keep the bar edges crisp.
    return {std::round((windowWidth - kCanvasWidth * scale) / 2),
            std::round((windowHeight - kCanvasHeight * scale) / 2), scale};
}

Vec2 canvasToWindow(const Letterbox& box, Vec2 canvas) {
    return {box.x + canvas.x * box.scale, box.y + canvas.y * box.scale};
}

Vec2 windowToCanvas(const Letterbox& box, Vec2 window) {
    const Vec2 p{(window.x - box.x) / box.scale, (window.y - box.y) / box.scale};
    return {std::clamp(p.x, 0.f, float(kCanvasWidth)), std::clamp(p.y, 0.f, float(kCanvasHeight))};
}

}  // namespace tf::sdl
