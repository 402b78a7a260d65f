/*
 * Builds the scale and offset that place the canvas in a window, then applies them one way for
 * painting and the inverse way for input, so both conversions need the same box.
 */
#include "backends/sdl/letterbox.h"

#include <algorithm>

#include "platform/ui/screen.h"

namespace tf::sdl {

Letterbox Letterbox::fit(int windowWidth, int windowHeight) {
    // A minimised window reports zero size; keep the mapping finite.
    if (windowWidth <= 0 || windowHeight <= 0) return {};
    const ScreenLayout s = ScreenLayout::fit(windowWidth, windowHeight);
    return {float(s.viewX), float(s.viewY), s.scale(), s.canvasWidth, s.canvasHeight};
}

Letterbox Letterbox::inWindow(const ScreenLayout& layout, int windowWidth, int windowHeight) {
    if (windowWidth <= 0 || windowHeight <= 0 || layout.drawableWidth <= 0) return {};
    // The width alone gives the ratio, used for both axes. With 1080 drawable pixels across a
    // window 540 wide, k is 0.5 and a viewX of 100 becomes 50.
    const float k = float(windowWidth) / float(layout.drawableWidth);
    return {float(layout.viewX) * k, float(layout.viewY) * k, layout.scale() * k, layout.canvasWidth,
            layout.canvasHeight};
}

Vec2 canvasToWindow(const Letterbox& box, Vec2 canvas) {
    return {box.x + canvas.x * box.scale, box.y + canvas.y * box.scale};
}

Vec2 windowToCanvas(const Letterbox& box, Vec2 window) {
    const Vec2 p{(window.x - box.x) / box.scale, (window.y - box.y) / box.scale};
    return {std::clamp(p.x, 0.f, box.width), std::clamp(p.y, 0.f, box.height)};
}

}  // namespace tf::sdl
