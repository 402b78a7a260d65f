#include "melody/on_click_create_note.h"

#include <charconv>

#include "melody/nota_olusturmali_menu_controller.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/services.h"
#include "platform/sprite.h"
#include "platform/ui.h"
#include "progress/gold_controller.h"

namespace tf {

namespace {
const bool registered = registerClassWideReset([] { OnClickCreateNote::isLoseGameScene = false; });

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
    SetParticalEffect(false);
    gameObject().setActive(false);
}

}  // namespace tf
