#pragma once
// A game scene pauses itself when the player goes away: when the window loses focus or is
// minimised, the pause button is pressed, exactly as a click would press it. Only while the game
// runs, or counts in to run: a game already frozen (paused, over, in its tutorial, under an
// advert) stays as it is.
#include "platform/core/object.h"

namespace tf {

class ResumeCountIn;
namespace ui {
class Button;
}

class PauseWhenAway : public ComponentOf<PauseWhenAway> {
public:
    ui::Button* pauseButton = nullptr;
    ResumeCountIn* countIn = nullptr;

    void update() override;
    void remap(const CloneMap& m) override {
        m(pauseButton);
        m(countIn);
    }
};

}  // namespace tf
