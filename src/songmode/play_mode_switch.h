#pragma once
// The song menu's choice between CLASSIC and SONG mode: two buttons, the chosen one lit. A press
// keeps the choice in the preference store, where the song game reads it.
#include <array>

#include "platform/core/object.h"

namespace tf::ui {
class Image;
}

namespace tf::songmode {

class PlayModeSwitch : public ComponentOf<PlayModeSwitch> {
public:
    std::array<ui::Image*, 2> buttons{};  // CLASSIC, SONG: their button pictures

    void onEnable() override;
    void OnClickChoose(int mode);  // 0 CLASSIC, 1 SONG

    void remap(const CloneMap& m) override {
        for (auto*& b : buttons) m(b);
    }

private:
    void showChoice();
};

}  // namespace tf::songmode
