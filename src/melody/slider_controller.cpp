#include "melody/slider_controller.h"

#include <cmath>
#include <cstdint>

#include "melody/move_control.h"
#include "platform/ui/ui.h"

namespace tf {

void SliderController::SliderControl(float value) {
    // The label shows the whole part as one byte, wrapping past 255 as a byte does.
    const double whole = std::isfinite(value) ? std::trunc(double(value)) : 0;
    const auto asByte = std::uint8_t(std::int64_t(std::fmod(whole, 256.0)) & 0xFF);
    if (speedValueText) speedValueText->text = std::to_string(unsigned(asByte));
    MoveControl::speed = value;
}

}  // namespace tf
