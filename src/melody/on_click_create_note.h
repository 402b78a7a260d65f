#pragma once
// A melody note tile: touch, sound and release.
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace tf {

class AudioSource;
class BoxCollider;
class ParticleSystem;
class SpriteRenderer;
namespace ui {
class Text;
}

class OnClickCreateNote : public ComponentOf<OnClickCreateNote> {
public:
    inline static bool isLoseGameScene = false;

    float textValue = 0;  // the height the moving part rises to when touched
    ui::Text* infoText = nullptr;

    // Set in the scene.
    Color clickColor{1, 1, 1, 0.35f};
    std::vector<ParticleSystem*> particalEffects;  // one per instrument, by selected instrument
    AudioSource* musicSound = nullptr;
    std::vector<ClipPtr> selectedSound;  // one per instrument
    Transform* moveObject = nullptr;     // the moving part of the touch animation
    SpriteRenderer* moveSprite = nullptr;
    SpriteRenderer* mainSprite = nullptr;
    BoxCollider* mainCollider = nullptr;  // the tile's collider
    BoxCollider* bodyCollider = nullptr;

    void onEnable() override;
    void fixedUpdate() override;
    unsigned pointerEvents() const override { return kPointerDown | kPointerUp; }
    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    void SetParticalEffect(bool active);

    void remap(const CloneMap& m) override;

private:
    Routine ReleaseNote();
    bool pressed() const;
    bool outOfSight() const;
    void backToPool();
};

}  // namespace tf
