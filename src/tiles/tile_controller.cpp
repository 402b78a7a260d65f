#include "tiles/tile_controller.h"

#include <string>

#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui.h"
#include "progress/gold_controller.h"
#include "songmenu/music_menu_controller.h"
#include "songmenu/select_music_controller.h"
#include "tiles/score_manager.h"
#include "tiles/tile_fade.h"

namespace tf {

namespace {
constexpr float kFillClimbFactor = 1.5f;  // the fill climbs half again as fast as the tile falls
constexpr double kSwitchOffDelay = 0.65;
}  // namespace

void TileController::awake() {
    rb = gameObject().get<Rigidbody2D>();
    myBoxCollider = gameObject().get<BoxCollider>();
}

void TileController::onEnable() {
    bonusValue = 0;
    isTop = false;
    // A tile switched off while held (the field cleared under a finger) comes back not held.
    isChildMove = false;
    heldBy = -1;
    released = false;
    speed = SelectMusicController::rpm;
    if (speed == 0) speed = speedWithoutSong;
    rb->velocity = {0, -speed};
    childTransform = &gameObject().child(0)->transform;
    bonusValueCanvas->gameObject().setActive(false);
}

void TileController::onPointerDown(const PointerEvent& e) {
    // Pressed once per use: a second finger on a held tile, or a touch on one that fades after its
    // release, is neither a hit nor a touch on the field below.
    if (!myBoxCollider->enabled()) return;
    heldBy = e.pointerId;
    isChildMove = true;
    myBoxCollider->setEnabled(false);
    Hit();
    characterPartical[std::size_t(MusicMenuController::selectedMusicValue)]->gameObject().setActive(true);
}

void TileController::fixedUpdate() {
    const float top = mainSprite->size().y;
    if (isChildMove && childTransform->localPosition.y < top) {
        GameObject& label = bonusValueCanvas->gameObject();
        if (!label.activeSelf()) label.setActive(true);
        childTransform->translate({0, kFillClimbFactor * speed * Time::fixedDeltaTime()});
        bonusValue += 1;
        bonusValueText->text = "+" + std::to_string(bonusFor(bonusValue));
    }
    // After the climb, so the fade begins in the very step that reaches the top.
    if (childTransform->localPosition.y >= top && !isTop) {
        startRoutine(MainColorChangeAlpha());
        isTop = true;
    }
}

void TileController::onPointerLeave(const PointerEvent& e) {
    // The hold lasts as long as the finger that pressed stays; other fingers come and go. A tile
    // that was let go is not let go again unless it is pressed again.
    if (isChildMove ? e.pointerId != heldBy : released) return;
    const bool endsHold = isChildMove;
    released = true;
    isChildMove = false;
    ParticleSystem* particles = characterPartical[std::size_t(MusicMenuController::selectedMusicValue)];
    particles->gameObject().setActive(false);
    particles->stop();
    startRoutine(MainColorChangeAlpha());
    // Only the end of a hold pays; a finger that slid across an unpressed tile has earned nothing.
    GoldController::InstanceGold->AddScoreBonus(endsHold ? float(bonusFor(bonusValue)) : 0.f);
    startRoutine(SetActiveDelay());
}

void TileController::onTriggerEnter(BoxCollider& other) {
    if (other.gameObject().tag != "Border") other.gameObject().setActive(false);
}

void TileController::Hit() { ScoreManager::Instance->Hit(); }

// Both fades (one begun at the top, one at the release) blend towards the same target.
Routine TileController::MainColorChangeAlpha() {
    for (int i = 0; i < kTileFadeFrames; ++i) {
        const Color c = tileFadeStep(mainSprite->color, i);
        mainSprite->color = c;
        childSprite->color = c;
        co_await EndOfFrame();
    }
}

Routine TileController::SetActiveDelay() {
    co_await WaitSeconds(kSwitchOffDelay);
    gameObject().setActive(false);
}

void TileController::remap(const CloneMap& m) {
    m(mainSprite);
    m(childSprite);
    m(rb);
    m(myBoxCollider);
    m(childTransform);
    for (auto*& p : characterPartical) m(p);
    m(bonusValueText);
    m(bonusValueCanvas);
}

}  // namespace tf
