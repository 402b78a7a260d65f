#include "tiles/long_tile_hold_area.h"

#include <algorithm>

#include "platform/physics/physics.h"
#include "platform/ui/sprite.h"
#include "tiles/fading_tile_cover.h"
#include "tiles/tile_controller.h"

namespace tf {

void LongTileHoldArea::fit() {
    // At least where the tile's own collider takes the finger, so a press anywhere on it holds.
    const float h = std::max(body->size().y, tileCollider->size.y);
    // Takes a press while the tile's own collider would, and keeps the finger while held. Once let
    // go, it only covers the fading tile: live tiles behind it come first, the empty field after
    // it (the tile itself takes no second press). Right after a press the input layer looks again
    // at what is under the finger, before this update runs: the area is then still the unpressed
    // one, which covers the finger.
    area->pointerOrder = tile->isChildMove || tileCollider->enabled() ? 0 : FadingTileCover::kPointerOrder;
    if (tile->isChildMove) {
        area->size = {width, h + reachWhileHeld};
        area->offset = {0, reachWhileHeld / 2};
    } else {
        area->size = {width, h};
        area->offset = {0, 0};
    }
}

void LongTileFillView::update() {
    const float h = body->size().y;
    const float climbed = std::clamp(fill->transform().localPosition.y, 0.f, h);
    bar->sprite = climbed > 0 ? fill->sprite : nullptr;  // nothing to draw before the climb
    bar->color = fill->color;
    bar->setSize({width, climbed});
    bar->transform().localPosition = {0, -h / 2 + climbed / 2};
    if (cap) cap->localPosition = {0, -h / 2 + climbed};
    if (glow) {
        if (glowAlpha_ < 0) glowAlpha_ = glow->color.a;
        glow->color.a = glowAlpha_ * fill->color.a;
    }
}

}  // namespace tf
