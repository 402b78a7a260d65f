#include "tiles/score_manager.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/services.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui.h"
#include "progress/gold_controller.h"
#include "songgame/gameover_controls.h"
#include "songmenu/select_music_controller.h"

namespace tf {

namespace {
const bool registered = registerClassWideReset([] {
    ScoreManager::Instance = nullptr;
    ScoreManager::comboScore = 3;
    ScoreManager::hitClipsList.clear();
    ScoreManager::isActiveVibrate = true;
});

constexpr int kVibrateMilliseconds = 34;
constexpr float kStarPerHit = 0.0004f;  // the bar is full at the 2500th hit
constexpr int kCoolEveryHits = 500;
constexpr double kCoolSeconds = 2;
constexpr double kHealthFlagSeconds = 0.15;
constexpr float kVolumeStep = 0.01f;
constexpr double kVolumeStepSeconds = 0.01;
constexpr float kFullHitVolume = 0.23f;

// The score windows: both ends inside. Scores between the windows change nothing.
struct ScoreWindow {
    int from, to;
    int back;   // index into backs
    int level;  // bonusValueNumber
};
constexpr ScoreWindow kWindows[] = {
    {501, 999, 0, 1}, {1001, 1499, 1, 3}, {1501, 1999, 2, 5}, {2001, 2499, 3, 9}, {3001, 3499, 4, 15},
};

int parseScore(const std::string& text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}
}  // namespace

void ScoreManager::awake() {
    Instance = this;
    comboScore = 3;
    starSliderValue = 0;
    bonusValueNumber = 0;
    healthText->text = std::to_string(comboScore);
    hitSFX->clip = hitClips[std::size_t(SelectMusicController::musicListValue)];
}

void ScoreManager::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

void ScoreManager::Hit() {
    delay = true;
    // Judged on the score the earlier hits left: this hit's points are booked last.
    ChangeBG();
    ValueController();
    if (isActiveVibrate) Device::vibrate(kVibrateMilliseconds);
    if (playsHitSounds) {
        startRoutine(VolumeOpenDelay());
        ClickSoundClipControls();
    }
    GoldController::InstanceGold->AddScore();
    GoldController::InstanceGold->AddDiaReadyGame();
}

void ScoreManager::ChangeBG() {
    const int s = parseScore(score->text);
    for (const ScoreWindow& w : kWindows)
        if (s >= w.from && s <= w.to) {
            mainBackground->color = backs[std::size_t(w.back)];
            bonusValueNumber = w.level;
            return;
        }
}

void ScoreManager::ValueController() {
    starSliderValue += 1;
    starSlider->fillAmount = float(starSliderValue) * kStarPerHit;
    if (starSliderValue % kCoolEveryHits == 0) {
        coolImageAnim->setActive(true);
        startRoutine(CoolAnim());
    }
}

Routine ScoreManager::CoolAnim() {
    co_await WaitSeconds(kCoolSeconds);
    coolImageAnim->setActive(false);
}

// Every fade-in shares `delay`: a new hit sets it again and puts the volume back to 0, and the
// first fade-in to see the full volume clears it, which ends all of them.
Routine ScoreManager::VolumeOpenDelay() {
    AudioSource* source = Instance->hitSFX;
    source->setVolume(0);
    while (delay) {
        source->setVolume(source->volume() + kVolumeStep);
        co_await WaitSeconds(kVolumeStepSeconds);
        if (source->volume() >= kFullHitVolume) delay = false;
    }
}

void ScoreManager::ClickSoundClipControls() {
    if (!hitClipsList.empty())
        hitSFX->clip = hitClipsList[std::size_t(random().range(0, int(hitClipsList.size())))];
    hitSFX->play();
}

void ScoreManager::Miss() {
    comboScore -= 1;
    // The count goes on below 0 (each further miss ends the run again); the display stops at 0.
    healthText->text = std::to_string(std::max(comboScore, 0));
    healthAnimator->setBool("Health", true);
    startRoutine(AnimatorBool());
    Instance->missSFX->play();
    if (comboScore <= 0) OnClickButtonClick();
}

Routine ScoreManager::AnimatorBool() {
    co_await WaitSeconds(kHealthFlagSeconds);
    healthAnimator->setBool("Health", false);
}

void ScoreManager::OnClickButtonClick() {
    const std::string scene = SceneManager::activeSceneName();
    gameoverPanel->setActive(true);
    if (scene == "ReadyMusic") _GameoverControls->GoldButtonController();
    hitSFX->stop();
    Time::setTimeScale(0);
}

void ScoreManager::remap(const CloneMap& m) {
    m(hitSFX);
    m(missSFX);
    m(_GameoverControls);
    m(gameoverPanel);
    m(healthText);
    m(healthAnimator);
    m(starSlider);
    m(coolImageAnim);
    m(mainBackground);
    m(score);
}

}  // namespace tf
