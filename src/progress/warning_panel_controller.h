#pragma once
// The warning panel: shows the picture of the reason a choice was refused.
#include <vector>

#include "platform/core/object.h"
#include "platform/ui/ui.h"

namespace tf {

class WarningPanelController : public ComponentOf<WarningPanelController> {
public:
    // 0 gold short or gold item locked, 1 diamonds, 2 no advert loaded, 5 no last melody,
    // 6 empty melody. Callers set it first, then show the panel.
    inline static int warningId = 0;

    ui::Image* mainImage = nullptr;
    std::vector<SpritePtr> warningIdImage;
    GameObject* warningPanel = nullptr;

    void onEnable() override;
    void OnClickClosePanel();
    void remap(const CloneMap& m) override {
        m(mainImage);
        m(warningPanel);
    }
};

}  // namespace tf
