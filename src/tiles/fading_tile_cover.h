#pragma once
// The area of a tile that is still seen while it fades after its hit or release. Its pointer order
// puts it under every tile that can be touched and over the empty field's control, so a touch on
// a fading tile reaches a live tile behind it if there is one, and is never taken for a touch
// beside every tile. It takes the touch and does nothing with it.
#include "platform/core/object.h"

namespace tf {

class FadingTileCover : public ComponentOf<FadingTileCover> {
public:
    static constexpr int kPointerOrder = -1;       // under the tiles (order 0)
    static constexpr int kFieldPointerOrder = -2;  // the empty field's control, under everything

    unsigned pointerEvents() const override { return kPointerDown | kPointerEnter | kPointerLeave; }
};

}  // namespace tf
