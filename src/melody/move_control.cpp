/*
 * Sets a tile falling when it is enabled: speed 2 gives 2 * 1.5 = 3 units per second downwards,
 * and speed 0 counts as 1.
 */
#include "melody/move_control.h"

#include "platform/core/services.h"
#include "platform/physics/physics.h"

namespace tf {

namespace {
const bool registered = registerClassWideReset([] { MoveControl::speed = 0; });
constexpr float kUnitsPerSecondPerSpeed = 1.5f;
}  // namespace

void MoveControl::onEnable() {
    rb = gameObject().get<Rigidbody2D>();
    if (speed == 0) speed = 1;
    if (rb) rb->velocity = {0, -kUnitsPerSecondPerSpeed * speed};
}

}  // namespace tf
