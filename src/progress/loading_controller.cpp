#include "progress/loading_controller.h"

#include "platform/core/services.h"
#include "progress/sound_manager.h"

namespace tf {

void LoadingController::OpenScene(int sceneNumber) {
    SoundManager::PlaySound(Sound::loading, 0.45f);
    if (Time::timeScale() != 1) Time::setTimeScale(1);
    gameObject().setActive(true);
    if (gameObject().activeInHierarchy()) startRoutine(LoadRoutine(sceneNumber));
}

Routine LoadingController::LoadRoutine(int sceneNumber) {
    // The loader reclaims memory before it builds the next scene.
    auto op = SceneManager::loadSceneAsync(sceneNumber);
    while (!op->isDone) co_await NextFrame();
}

}  // namespace tf
