#pragma once
// On a panel: pauses a chosen audio source while the panel is shown, and plays it again when the
// panel is hidden. Also holds the vibration switch.
#include <vector>

#include "platform/core/object.h"

namespace tf {

class AudioSource;

class AudioControls : public ComponentOf<AudioControls> {
public:
    AudioSource* mainAudioSource = nullptr;
    // Other panels that pause the same source: it plays again only when none of them is shown,
    // so one panel can hand over to another without the sound coming through in between.
    std::vector<GameObject*> alsoHeldBy;

    void onEnable() override;
    void onDisable() override;
    void OnClickVibrateControls();

    void remap(const CloneMap& m) override {
        m(mainAudioSource);
        for (auto*& o : alsoHeldBy) m(o);
    }
};

}  // namespace tf
