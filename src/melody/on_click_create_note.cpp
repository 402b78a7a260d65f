#include "melody/on_click_create_note.h"

#include <algorithm>
#include <charconv>

#include "melody/nota_olusturmali_menu_controller.h"
#include "platform/audio/audio.h"
#include "platform/core/services.h"
#include "platform/physics/physics.h"
#include "platform/ui/camera.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui.h"
#include "progress/gold_controller.h"

namespace tf {

namespace {
const bool registered = registerClassWideReset([] { OnClickCreateNote::isLoseGameScene = false; });

// The moving part rises above the tile's collider by at most its own half height; past this it
// is gone from sight too.
constexpr float kMovingPartHalfHeight = 0.5f;

template <class T>
T* at(const std::vector<T*>& list, int i) {
    return i >= 0 && i < int(list.size()) ? list[std::size_t(i)] : nullptr;
}
}  // namespace

void OnClickCreateNote::remap(const CloneMap& m) {
    m(infoText);
    for (auto*& p : particalEffects) m(p);
    m(musicSound);
    m(moveObject);
    m(moveSprite);
    m(mainSprite);
    m(mainCollider);
    m(bodyCollider);
}

void OnClickCreateNote::onEnable() {
    const int instrument = NotaOlusturmaliMenuController::selectedValue;
    if (musicSound && instrument >= 0 && instrument < int(selectedSound.size()))
        musicSound->clip = selectedSound[std::size_t(instrument)];
    float height = 0;
    if (infoText) {
        const std::string& s = infoText->text;
        std::from_chars(s.data(), s.data() + s.size(), height);
    }
    textValue = height - 1;
}

void OnClickCreateNote::SetParticalEffect(bool active) {
    ParticleSystem* effect = at(particalEffects, NotaOlusturmaliMenuController::selectedValue);
    if (!effect) return;
    effect->gameObject().setActive(active);
    if (active) effect->play();
}

void OnClickCreateNote::onPointerDown(const PointerEvent&) {
    SetParticalEffect(true);
    if (musicSound) {
        musicSound->setVolume(1);
        musicSound->play();
    }
    if (mainSprite) tween::color(*mainSprite, clickColor, 0.5f, Ease::InQuad);
    if (mainCollider) mainCollider->setEnabled(false);
    if (bodyCollider) bodyCollider->setEnabled(false);
    if (moveObject) tween::localY(*moveObject, textValue, 0.3f);
    if (moveSprite) tween::color(*moveSprite, clickColor, 0.3f, Ease::InQuad);
    if (GoldController* bank = GoldController::InstanceGold) {
        bank->AddScore();
        bank->AddDiaScore();
    }
}

void OnClickCreateNote::onPointerUp(const PointerEvent&) {
    stopAllRoutines();  // one release per pressed tile
    startRoutine(ReleaseNote());
}

Routine OnClickCreateNote::ReleaseNote() {
    const float clipSeconds = musicSound && musicSound->clip ? musicSound->clip->length() : 0;
    co_await WaitSeconds(clipSeconds / 2);
    backToPool();
}

// A touched tile takes no contacts, so the game-over zone can't take it back. Once it has fallen
// out of sight it goes back to the pool at once, its note with it; held or waiting for the end of
// its note, it would otherwise stay out of the pool for a time that doesn't shrink as the notes
// come faster, and the pool would grow with the speed.
void OnClickCreateNote::fixedUpdate() {
    if (pressed() && outOfSight()) backToPool();
}

bool OnClickCreateNote::pressed() const { return mainCollider && !mainCollider->enabled(); }

bool OnClickCreateNote::outOfSight() const {
    const Rect r = mainCollider->worldRect();
    float top = r.y + r.h;
    if (moveObject) top = std::max(top, moveObject->position().y + kMovingPartHalfHeight);
    return top < -Camera::orthographicSize;
}

void OnClickCreateNote::backToPool() {
    SetParticalEffect(false);
    gameObject().setActive(false);
}

}  // namespace tf
