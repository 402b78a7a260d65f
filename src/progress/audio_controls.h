#pragma once
// On a panel: pauses a chosen audio source while the panel is shown, and plays it again when the
// panel is hidden. Also holds the vibration switch.
#include "platform/object.h"

namespace tf {

class AudioSource;

class AudioControls : public ComponentOf<AudioControls> {
public:
    AudioSource* mainAudioSource = nullptr;

    void onEnable() override;
    void onDisable() override;
    void OnClickVibrateControls();

    void remap(const CloneMap& m) override { m(mainAudioSource); }
};

}  // namespace tf
