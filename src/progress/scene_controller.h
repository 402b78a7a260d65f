#pragma once
// The main menu: first-run values, the balance button and the two menu buttons.
#include "platform/core/object.h"
#include "platform/ui/ui.h"

namespace tf {

class LoadingController;

class SceneController : public ComponentOf<SceneController> {
public:
    // Ask the song menu / the melody-maker menu to write the first-run values of their unlock
    // family on their next opening; each menu lowers its own once it has.
    inline static bool firstStart = false;
    inline static bool firstGame1Start = false;

    LoadingController* _loadingController = nullptr;
    GameObject* tutorialMain = nullptr;
    ui::Button* hackButton = nullptr;

    void start() override;

    void OnClickMusicSetScene();
    void OnClickNoteMakingScene();
    void OnClickHack();

    void remap(const CloneMap& m) override {
        m(_loadingController);
        m(tutorialMain);
        m(hackButton);
    }
};

}  // namespace tf
