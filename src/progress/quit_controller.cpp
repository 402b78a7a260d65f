#include "progress/quit_controller.h"

#include "platform/core/services.h"
#include "progress/sound_manager.h"

namespace tf {

void QuitController::OnClickOpenQuitPanel() {
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    quitPanel->setActive(true);
}

void QuitController::OnClickCloseQuitPanel() {
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    quitPanel->setActive(false);
}

// The store is flushed as the window closes; nothing is left to save here.
void QuitController::OnClickQuitButton() {
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    Application::quit();
}

}  // namespace tf
