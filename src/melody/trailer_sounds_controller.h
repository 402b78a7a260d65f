#pragma once
// The melody-maker menu's previews: an instrument's phrase, and a note on the chosen instrument.
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/object.h"

namespace tf {

class AudioSource;

class TrailerSoundsController : public ComponentOf<TrailerSoundsController> {
public:
    // Set in the scene.
    AudioSource* mainAudioSource = nullptr;
    std::vector<ClipPtr> mainAudioClips;  // one per instrument
    std::vector<float> audioPitchValue;   // one playback rate per note button

    void OnClickPlayAudioSource(ClipPtr selectAudioClip);
    void OnClickNotesButton(int value);

    void remap(const CloneMap& m) override { m(mainAudioSource); }
};

}  // namespace tf
