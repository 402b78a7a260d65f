#pragma once
// The finger's area on a long tile. The press switches the tile's own collider off, so this
// pointer-only area (on a child of the tile, no contacts) keeps a held tile under the finger while
// the tile falls on: it reaches high above the body while held, and still covers the tile while
// it fades after its release, so that a touch there is not a touch on the empty field.
#include "platform/core/object.h"

namespace tf {

class BoxCollider;
class SpriteRenderer;
class TileController;

class LongTileHoldArea : public ComponentOf<LongTileHoldArea> {
public:
    TileController* tile = nullptr;
    BoxCollider* area = nullptr;  // on this object: contacts off, pointer target
    BoxCollider* tileCollider = nullptr;
    SpriteRenderer* body = nullptr;
    float width = 1.3f;
    float reachWhileHeld = 4;  // world units above the body

    void onEnable() override { fit(); }
    void update() override { fit(); }
    void remap(const CloneMap& m) override {
        m(tile);
        m(area);
        m(tileCollider);
        m(body);
    }

private:
    void fit();
};

// Draws the long tile's fill as a bar that rises from the bottom of the body to the fill's height,
// cut at the top of the body. The fill's own renderer holds the picture and colour that the
// spawner and the fades give it; this bar shows them, and the cap (a glow, with the hold sparks
// and the bonus label under it) rides on the bar's top edge.
class LongTileFillView : public ComponentOf<LongTileFillView> {
public:
    SpriteRenderer* bar = nullptr;   // on this object
    SpriteRenderer* fill = nullptr;  // the fill's renderer (the tile's first child)
    SpriteRenderer* body = nullptr;
    Transform* cap = nullptr;
    SpriteRenderer* glow = nullptr;  // on the cap; fades with the fill
    float width = 0.84f;

    void onEnable() override { update(); }
    void update() override;
    void remap(const CloneMap& m) override {
        m(bar);
        m(fill);
        m(body);
        m(cap);
        m(glow);
    }

private:
    float glowAlpha_ = -1;
};

}  // namespace tf
