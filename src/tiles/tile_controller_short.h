#pragma once
// A short tile: falls at the song's speed and scores the moment a pointer touches it.
#include "platform/object.h"

namespace tf {

class SpriteRenderer;
class Rigidbody2D;
class BoxCollider;
class ParticleSystem;

class TileControllerShort : public ComponentOf<TileControllerShort> {
public:
    SpriteRenderer* mainSprite = nullptr;
    Rigidbody2D* rb = nullptr;
    BoxCollider* myBoxCollider = nullptr;
    float speed = 0;
    ParticleSystem* myPartical = nullptr;
    // Pointer-only area over the tile, on from the hit until the tile is switched off: a touch on
    // the fading tile lands on it and not on the empty field below.
    BoxCollider* fadeCover = nullptr;

    void awake() override;
    void onEnable() override;
    unsigned pointerEvents() const override { return kPointerEnter | kPointerLeave; }
    void onPointerEnter(const PointerEvent&) override;
    void onPointerLeave(const PointerEvent&) override;
    void onTriggerEnter(BoxCollider& other) override;

    void Hit();
    Routine MainColorChangeAlpha();

    void remap(const CloneMap& m) override {
        m(mainSprite);
        m(rb);
        m(myBoxCollider);
        m(myPartical);
        m(fadeCover);
    }
};

// Takes every touch on a tile that fades after its hit, and does nothing with it.
class FadingTileCover : public ComponentOf<FadingTileCover> {
public:
    unsigned pointerEvents() const override { return kPointerDown | kPointerEnter | kPointerLeave; }
};

}  // namespace tf
