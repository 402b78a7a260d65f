#pragma once
// Esc goes back one step, as the on-screen control for that step would: it presses the way back of
// the topmost panel shown (its close, cancel or resume button), or, with no panel up, the scene's
// own way back (the pause button of a game, the back button of a menu, the main menu's question
// whether to quit). Pressing a button runs exactly the handlers a click would run.
#include "platform/core/event.h"
#include "platform/core/object.h"

namespace tf {

namespace ui {
class Button;
}

// On a panel: the button that Esc presses while this panel is the topmost one shown. With none,
// Esc does nothing while the panel is up (the game-over panel and the loading screen, which have
// no way back, only ways on).
class BackStep : public ComponentOf<BackStep> {
public:
    ui::Button* back = nullptr;
    void remap(const CloneMap& m) override { m(back); }
};

class BackKey : public ComponentOf<BackKey> {
public:
    ui::Button* back = nullptr;  // the scene's way back while no panel is up
    Event<> onBack;              // or, for a scene with no such button, what Esc does then

    void update() override;
    // What Esc does now.
    void OnClickEscape();
    void remap(const CloneMap& m) override {
        m(back);
        onBack.remap(m);
    }

private:
    // The shown panel drawn above every other shown panel: the highest canvas sorting order, and
    // within one canvas the last drawn. Null when no panel is up.
    BackStep* topmostPanel() const;
};

}  // namespace tf
