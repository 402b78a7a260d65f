#pragma once
// A long tile: pressed, then held while a fill climbs inside it; letting go pays a bonus.
#include <vector>

#include "platform/core/object.h"

namespace tf {

class SpriteRenderer;
class Rigidbody2D;
class BoxCollider;
class ParticleSystem;
namespace ui {
class Text;
class RectTransform;
}  // namespace ui

class TileController : public ComponentOf<TileController> {
public:
    SpriteRenderer* mainSprite = nullptr;   // the body; the fill climbs to its drawn height
    SpriteRenderer* childSprite = nullptr;  // the fill, faded with the body
    Rigidbody2D* rb = nullptr;
    BoxCollider* myBoxCollider = nullptr;
    float speed = 0;
    float speedWithoutSong = 5;  // as for a short tile; the song game gives the first song's speed
    Transform* childTransform = nullptr;
    bool isChildMove = false;                        // held
    std::vector<ParticleSystem*> characterPartical;  // by music button
    int bonusValue = 0;                              // physics steps the fill has climbed in this use
    ui::Text* bonusValueText = nullptr;
    ui::RectTransform* bonusValueCanvas = nullptr;
    bool isTop = false;
    int heldBy = -1;        // the pointer that pressed the tile in this use
    bool released = false;  // the release has run in this use

    void awake() override;
    void onEnable() override;
    void fixedUpdate() override;
    unsigned pointerEvents() const override { return kPointerDown | kPointerLeave; }
    void onPointerDown(const PointerEvent&) override;
    void onPointerLeave(const PointerEvent&) override;
    void onTriggerEnter(BoxCollider& other) override;

    void Hit();
    Routine MainColorChangeAlpha();
    Routine SetActiveDelay();

    // The bonus a hold of `steps` physics steps is worth: one for every ten steps begun.
    static int bonusFor(int steps) { return (steps + 9) / 10; }

    void remap(const CloneMap& m) override;
};

}  // namespace tf
