#pragma once
// The melody game's speed slider.
#include "platform/core/object.h"

namespace tf {

namespace ui {
class Text;
}

class SliderController : public ComponentOf<SliderController> {
public:
    ui::Text* speedValueText = nullptr;  // set in the scene

    // Bound to the slider's value-changed.
    void SliderControl(float value);

    void remap(const CloneMap& m) override { m(speedValueText); }
};

}  // namespace tf
