#pragma once
// The main menu's question before the game closes: Esc with nothing else up opens it, CANCEL (or
// Esc again) closes it, QUIT closes the game.
#include "platform/core/object.h"

namespace tf {

class QuitController : public ComponentOf<QuitController> {
public:
    GameObject* quitPanel = nullptr;

    void OnClickOpenQuitPanel();
    void OnClickCloseQuitPanel();
    void OnClickQuitButton();
    void remap(const CloneMap& m) override { m(quitPanel); }
};

}  // namespace tf
