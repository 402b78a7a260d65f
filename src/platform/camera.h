#pragma once
// The main camera: orthographic, centred on the origin, showing `orthographicSize` world units
// above and below the centre on the 540 x 960 canvas.
#include "platform/draw_list.h"
#include "platform/math.h"

namespace tf {

struct Camera {
    static constexpr float orthographicSize = 5.f;
    static constexpr float pixelsPerUnit = kCanvasHeight / (2 * orthographicSize);  // 96

    // Canvas pixels (origin top left, y down) <-> world units (origin centre, y up).
    static Vec2 worldToCanvas(Vec2 w) {
        return {kCanvasWidth / 2.f + w.x * pixelsPerUnit, kCanvasHeight / 2.f - w.y * pixelsPerUnit};
    }
    static Vec2 canvasToWorld(Vec2 c) {
        return {(c.x - kCanvasWidth / 2.f) / pixelsPerUnit, (kCanvasHeight / 2.f - c.y) / pixelsPerUnit};
    }
};

// The screen in pixels. The game letterboxes to 9:16, so the game always sees its canvas.
struct Screen {
    static int width() { return kCanvasWidth; }
    static int height() { return kCanvasHeight; }
};

}  // namespace tf
