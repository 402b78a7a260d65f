#pragma once
// The melody game's game-over zone below the play field, and the buttons of its panels.
#include "platform/core/object.h"

namespace tf {

class LoadingController;

class GameoverController : public ComponentOf<GameoverController> {
public:
    // Set in the scene.
    GameObject* gameOverPanel = nullptr;
    LoadingController* _loadingController = nullptr;

    void onTriggerEnter(BoxCollider& other) override;
    void OnClickAgainGame(int scene);
    void OnClickHomeButton();
    void OnClickPanelController(GameObject* panel);

    void remap(const CloneMap& m) override {
        m(gameOverPanel);
        m(_loadingController);
    }
};

}  // namespace tf
