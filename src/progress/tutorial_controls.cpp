/*
 * Hides the tutorial panel and its companion object, then stores the closing under PPInfo.
 */
#include "progress/tutorial_controls.h"

#include "platform/core/services.h"

namespace tf {

void TutorialControls::OnClickPanelController(GameObject* go) {
    gameObject().setActive(false);
    if (go) go->setActive(false);
    prefs().setInt(PPInfo, 1);
}

}  // namespace tf
