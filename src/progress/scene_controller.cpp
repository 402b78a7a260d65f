/*
 * Runs the main menu: start raises the first-run flags, and the two menu buttons record the visit,
 * restore normal time and hand over to the loading screen.
 */
#include "progress/scene_controller.h"

#include "melody/on_click_create_note.h"
#include "platform/core/services.h"
#include "progress/keys.h"
#include "progress/loading_controller.h"
#include "progress/sound_manager.h"
#include "songgame/ready_music_game_controller.h"

namespace tf {

namespace {
const bool registered = registerClassWideReset([] {
    SceneController::firstStart = false;
    SceneController::firstGame1Start = false;
});
}  // namespace

void SceneController::start() {
    if (hackButton) hackButton->onClick.bind(this, &SceneController::OnClickHack);
    if (prefs().getInt(keys::TSplash) != 1 && tutorialMain) tutorialMain->setActive(true);
    // One key at 0 is enough to raise both flags. The buttons below write both keys together, so
    // opening either menu settles it for both.
    if (prefs().getInt(keys::oyun2menu) == 0 || prefs().getInt(keys::oyun1menu) == 0) {
        firstStart = true;
        firstGame1Start = true;
    }
}

void SceneController::OnClickMusicSetScene() {
    // Tests for the key and not its value: an entry that exists is left alone, even at 0.
    if (!prefs().hasKey(keys::oyun2menu)) {
        prefs().setInt(keys::oyun2menu, 1);
        prefs().setInt(keys::oyun1menu, 1);
    }
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    if (Time::timeScale() != 1) Time::setTimeScale(1);
    _loadingController->OpenScene(1);
}

void SceneController::OnClickNoteMakingScene() {
    if (!prefs().hasKey(keys::oyun1menu)) {
        prefs().setInt(keys::oyun1menu, 1);
        prefs().setInt(keys::oyun2menu, 1);
    }
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    if (Time::timeScale() != 1) Time::setTimeScale(1);
    // Set before loading begins, so the next scene finds both flags in place.
    OnClickCreateNote::isLoseGameScene = true;
    ReadyMusicGameController::isReadyGame = false;
    _loadingController->OpenScene(2);
}

void SceneController::OnClickHack() {
    prefs().setInt(keys::diaSkor, 10000);
    prefs().setInt(keys::EnYuksekSkor, 10000000);
}

}  // namespace tf
