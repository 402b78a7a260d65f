#pragma once
// The main camera: orthographic, centred on the origin, showing `orthographicSize` world units
// above and below the centre. The height it shows never changes; its width follows the screen's
// shape (5.625 units at 9:16, 4.6 on a 1080 x 2340 phone, 7.5 at 3:4).
#include "platform/core/math.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/screen.h"

namespace tf {

struct Camera {
    static constexpr float orthographicSize = 5.f;
    // Canvas pixels per world unit: 96 on the 540 x 960 canvas.
    static float pixelsPerUnit() { return canvasHeight() / (2 * orthographicSize); }
    // Half the visible width, in world units.
    static float halfWidth() { return canvasWidth() / 2 / pixelsPerUnit(); }

    // Canvas pixels (origin top left, y down) <-> world units (origin centre, y up).
    static Vec2 worldToCanvas(Vec2 w) {
        const float ppu = pixelsPerUnit();
        return {canvasWidth() / 2.f + w.x * ppu, canvasHeight() / 2.f - w.y * ppu};
    }
    static Vec2 canvasToWorld(Vec2 c) {
        const float ppu = pixelsPerUnit();
        return {(c.x - canvasWidth() / 2.f) / ppu, (canvasHeight() / 2.f - c.y) / ppu};
    }
};

}  // namespace tf
