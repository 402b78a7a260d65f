/*
 * Switches off what enters the zone, except objects tagged "vucud", and ends the game if it can be
 * lost. A loss shows the panel and sets the time scale to 0, which stops the play behind it; the
 * restart and panel buttons put it back to 1.
 */
#include "melody/gameover_controller.h"

#include "melody/move_control.h"
#include "melody/on_click_create_note.h"
#include "platform/core/services.h"
#include "platform/physics/physics.h"
#include "progress/loading_controller.h"
#include "progress/sound_manager.h"

namespace tf {

namespace {
constexpr float kVolume = 0.25f;
constexpr int kMainMenuScene = 0;
constexpr float kStartSpeed = 2;
}  // namespace

void GameoverController::onTriggerEnter(BoxCollider& other) {
    GameObject& obj = other.gameObject();
    if (obj.tag == "vucud") return;
    // The object goes whether or not the game can be lost, so a free game just clears its missed
    // tiles.
    obj.setActive(false);
    if (OnClickCreateNote::isLoseGameScene) {
        if (gameOverPanel) gameOverPanel->setActive(true);
        Time::setTimeScale(0);
    }
}

void GameoverController::OnClickAgainGame(int scene) {
    SoundManager::PlaySound(Sound::OnClick, kVolume);
    if (Time::timeScale() != 1) Time::setTimeScale(1);
    // MoveControl reads the speed when a tile is enabled, so it is set before the scene opens.
    MoveControl::speed = kStartSpeed;
    if (_loadingController) _loadingController->OpenScene(scene);
}

void GameoverController::OnClickHomeButton() {
    SoundManager::PlaySound(Sound::OnClick, kVolume);
    if (_loadingController) _loadingController->OpenScene(kMainMenuScene);
}

void GameoverController::OnClickPanelController(GameObject* panel) {
    SoundManager::PlaySound(Sound::OnClick, kVolume);
    if (Time::timeScale() != 1) Time::setTimeScale(1);
    if (!panel) return;
    panel->setActive(!panel->activeSelf());
    if (panel->name == "List Panel") Time::setTimeScale(0);
}

}  // namespace tf
