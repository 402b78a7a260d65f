#pragma once
// Plays the song chosen on the song menu for as long as the song game runs.
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/object.h"

namespace tf {

class AudioSource;

class SongManager : public ComponentOf<SongManager> {
public:
    inline static SongManager* Instance = nullptr;

    AudioSource* audioSource = nullptr;  // loops in the song game scene
    std::vector<ClipPtr> musicList;      // by song index

    void awake() override;
    void onDestroy() override;
    void StartSong();

    void remap(const CloneMap& m) override { m(audioSource); }
};

}  // namespace tf
