#pragma once
// A short message that says what just happened ("Unlocked: Ode to Joy"), shown for a moment over
// the scene and gone by itself. It takes no touches, so play and menus go on under it.
#include <string>

#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace tf {

namespace ui {
class Text;
}

class Toast : public ComponentOf<Toast> {
public:
    static constexpr double kShownSeconds = 2.5;  // real time: a menu may be frozen under it
    GameObject* box = nullptr;
    ui::Text* label = nullptr;

    void Show(std::string text);
    const std::string& shownText() const;
    bool shown() const;

    void remap(const CloneMap& m) override {
        m(box);
        m(label);
    }

private:
    Routine hideLater(int shownAs);
    int shows_ = 0;
};

}  // namespace tf
