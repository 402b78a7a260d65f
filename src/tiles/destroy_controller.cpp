/*
 * Switches off whatever object enters its trigger, then has ScoreManager count a miss.
 */
#include "tiles/destroy_controller.h"

#include "platform/physics/physics.h"
#include "tiles/score_manager.h"

namespace tf {

void DestroyController::onTriggerEnter(BoxCollider& other) {
    other.gameObject().setActive(false);
    ScoreManager::Instance->Miss();
}

}  // namespace tf
