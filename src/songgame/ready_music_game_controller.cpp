/*
 * Works out what hits are worth and when they earn diamonds, and controls the time scale for
 * pause, tutorial and leaving. awake resets the run's stored earnings and starts two endless
 * routines that raise the speed and the points per hit. AddScore leaves its result in puan, which
 * AddDiaBonusScore then tests, so the score has to be computed first. The static bonuses come from
 * the song menu and outlive a single controller.
 */
#include "songgame/ready_music_game_controller.h"

#include "melody/move_control.h"
#include "platform/core/services.h"
#include "platform/ui/ui.h"
#include "progress/balance.h"
#include "progress/keys.h"
#include "progress/loading_controller.h"
#include "progress/settings.h"
#include "progress/sound_manager.h"
#include "songgame/resume_count_in.h"
#include "tiles/object_pooler.h"
#include "tiles/score_manager.h"

namespace tf {

namespace {
// Statics keep their values when a scene's objects go, so they are given back their starting
// values through this registered reset.
const bool registered = registerClassWideReset([] {
    ReadyMusicGameController::butonPuanBonus = 0;
    ReadyMusicGameController::butonDiaPuanBonus = 0;
    ReadyMusicGameController::musicSpeedBonus = 0;
    ReadyMusicGameController::isTimeActive = false;
    ReadyMusicGameController::isReadyGame = false;
});

// Asks for the whole hierarchy: a bird that is switched on under a hidden parent counts as not
// shown.
bool shown(const GameObject* bird) { return bird && bird->activeInHierarchy(); }
}  // namespace

void ReadyMusicGameController::awake() {
    // Without the stored key the song game starts frozen under its tutorial; OnClickControls
    // writes the key and lets time run.
    if (!prefs().hasKey(keys::ReadyTutorials) && SceneManager::activeSceneName() == "ReadyMusic") {
        Time::setTimeScale(0);
        if (tutorialObject) tutorialObject->setActive(true);
    }
    puanBonus = 2;
    bonusDiaValue = 100;
    bonusDia = 1;
    {
        // These two hold what the run has earned, and playing again subtracts them from the
        // balances. A value left from an earlier run would be taken back a second time, so both
        // start at 0 together.
        auto runStart = prefs().batch();
        prefs().setInt(keys::Skor, 0);
        prefs().setInt(keys::diaSkorEksiltme, 0);
    }
    startRoutine(ChangeBonusSpeed());
    startRoutine(ChangeBonusPuan());
}

Routine ReadyMusicGameController::ChangeBonusSpeed() {
    for (;;) {
        co_await WaitSeconds(23);
        AddSpeedValue(0.1f);
    }
}

Routine ReadyMusicGameController::ChangeBonusPuan() {
    for (;;) {
        co_await WaitSeconds(50);
        puanBonus += 1;
    }
}

int ReadyMusicGameController::AddScore() {
    // With both flags down a hit is worth nothing, and puan keeps its last value.
    if (!isTimeActive && !isReadyGame) return 0;
    // 0 means that no music button set a bonus; as a factor it would wipe out every hit, so it
    // becomes 1.
    if (butonPuanBonus == 0) butonPuanBonus = 1;
    // A button bonus of 3 with puanBonus at 2 makes a hit worth 6. The product is formed in 64
    // bits so that it cannot wrap before it is brought back to int.
    puan = saturatingAdd(0, std::int64_t(butonPuanBonus) * puanBonus);
    return puan;
}

void ReadyMusicGameController::showDiamondPopUp() {
    const Vec2 at = bonusDiaObjectTransform ? bonusDiaObjectTransform->position() : Vec2{};
    GetObjectPool::GameObjectPoolingController(at, "BonusDia");
}

// The birds record which steps were paid: levels 1, 3 and 5 each light the next bird, and a lit
// bird blocks its own step. The order matters, as each later step needs the bird before it. The
// return value is the number of diamonds earned, 0 for none.
int ReadyMusicGameController::ReadySceneAddDia() {
    const int level = _scoreManager ? _scoreManager->bonusValueNumber : 0;
    if (!shown(goldBird1) && level == 1) {
        showDiamondPopUp();
        if (goldBird1) goldBird1->setActive(true);
        return 1;
    }
    if (!shown(goldBird2) && shown(goldBird1) && level == 3) {
        showDiamondPopUp();
        if (goldBird2) goldBird2->setActive(true);
        return 3;
    }
    if (!shown(goldBird3) && shown(goldBird2) && level == 5) {
        showDiamondPopUp();
        if (goldBird3) goldBird3->setActive(true);
        return 5;
    }
    if (shown(goldBird3) && level == 9) {
        showDiamondPopUp();
        return 9;
    }
    if (shown(goldBird3) && level == 15) {
        showDiamondPopUp();
        return 15;
    }
    return 0;
}

int ReadyMusicGameController::AddDiaBonusScore() {
    // Whole-number division of the last hit's worth. From the starting values 100 and 1, a hit of
    // 100 qualifies; after that they are 600 and 2, so the next one needs 1200.
    if (puan / bonusDiaValue < bonusDia) return 0;
    showDiamondPopUp();
    bonusDiaValue += 500;
    bonusDia += 1;
    BirdBonusChangeImage(bonusDiaValue);
    // bonusDia has already been raised, so the first payout is 2 plus the button's diamond bonus.
    return bonusDia + butonDiaPuanBonus;
}

void ReadyMusicGameController::BirdBonusChangeImage(int value) {
    auto redden = [](GameObject* bird) {
        if (!bird) return;
        if (auto* img = bird->get<ui::Image>()) img->color = Color::red();
        bird->setActive(true);
    };
    auto showBird = [](GameObject* bird) {
        if (bird) bird->setActive(true);
    };
    switch (value) {
        case 1000:
            showBird(goldBird1);
            break;
        case 1500:
            showBird(goldBird2);
            break;
        case 2500:
            showBird(goldBird3);
            break;
        case 3000:
            redden(goldBird1);
            break;
        case 3500:
            redden(goldBird2);
            break;
        case 4000:
            redden(goldBird3);
            break;
        default:
            for (GameObject* b : {goldBird1, goldBird2, goldBird3})
                if (b) b->setActive(false);
    }
}

// The menu's speed bonus is added on every call, not once a run: with a bonus of 0.05, each timed
// step of 0.1 adds 0.15.
void ReadyMusicGameController::AddSpeedValue(float value) { MoveControl::speed += musicSpeedBonus + value; }

void ReadyMusicGameController::AddPuanValue(int value) { puanBonus += value; }

void ReadyMusicGameController::OnClickPauseButton(bool isActive) {
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    // A resume from frozen time with the count-in on: the count-in takes over from the pause panel
    // (shown first, so that the song stays paused under one or the other) and runs time at its end.
    if (!isActive && countIn && Time::timeScale() == 0 && Settings::load(prefs()).countIn) {
        countIn->Begin();
        if (pausePanel) pausePanel->setActive(false);
        return;
    }
    if (pausePanel) pausePanel->setActive(isActive);
    // Pausing during the count-in stops it; time is still frozen.
    if (isActive && countIn) countIn->Cancel();
    if (isActive)
        Time::setTimeScale(0);
    else if (Time::timeScale() != 1)
        Time::setTimeScale(1);
}

void ReadyMusicGameController::OnClickControls() {
    prefs().setInt(keys::ReadyTutorials, 1);
    if (tutorialObject) tutorialObject->setActive(!tutorialObject->activeSelf());
    Time::setTimeScale(1);
}

void ReadyMusicGameController::OnClickHomeButton(int ID) {
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    // Lifts a pause before the scene change, so that loading does not begin under frozen time.
    if (Time::timeScale() != 1) Time::setTimeScale(1);
    if (_loadingController) _loadingController->OpenScene(ID);
}

}  // namespace tf
