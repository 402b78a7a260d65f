#pragma once
// A tutorial panel that remembers, under its own key, that the player closed it.
#include <string>

#include "platform/core/object.h"

namespace tf {

class TutorialControls : public ComponentOf<TutorialControls> {
public:
    // The store key written as 1 when the panel is closed ("TSplash", "T4", ...).
    std::string PPInfo;

    // Bound to the panel's close button; `go` is whatever else the panel hides with it (its dim
    // backdrop), or nullptr.
    void OnClickPanelController(GameObject* go);
};

}  // namespace tf
