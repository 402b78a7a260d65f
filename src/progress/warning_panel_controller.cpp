#include "progress/warning_panel_controller.h"

#include "platform/core/log.h"
#include "platform/core/services.h"

namespace tf {

namespace {
const bool registered = registerClassWideReset([] { WarningPanelController::warningId = 0; });
}

void WarningPanelController::onEnable() {
    if (!mainImage) return;
    if (warningId < 0 || warningId >= int(warningIdImage.size())) {
        // A reason without a picture keeps the last one rather than showing nothing.
        Log::error("No warning picture for id " + std::to_string(warningId));
        return;
    }
    mainImage->sprite = warningIdImage[std::size_t(warningId)];
}

void WarningPanelController::OnClickClosePanel() {
    if (warningPanel) warningPanel->setActive(!warningPanel->activeSelf());
}

}  // namespace tf
