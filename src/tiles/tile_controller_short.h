#pragma once
// A short tile: falls at the song's speed and scores the moment a pointer touches it.
#include "platform/core/object.h"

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
    // The fall speed while no song has been chosen since launch; the song game gives the speed of
    // the first song, so that short and long tiles fall together as in every chosen song.
    float speedWithoutSong = 4.4f;
    ParticleSystem* myPartical = nullptr;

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
    }
};

}  // namespace tf
