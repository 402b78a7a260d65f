#pragma once
// Interface sounds: every click, warning and purchase result is played by naming a Sound.
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/object.h"

namespace tf {

enum class Sound {
    OnClick = 0,
    OffClick = 1,
    loading = 2,
    warning = 3,
    Yes = 4,
    No = 5,
    ads = 6,
    locked = 7,
    startGame = 8
};

const char* soundName(Sound sound);

struct SoundAudioClip {
    Sound sound;
    ClipPtr audioClip;
};

// The sound table, kept as the resource template "GameAssets"; each scene copies it on first use.
class GameAssets : public ComponentOf<GameAssets> {
public:
    inline static GameAssets* _i = nullptr;
    std::vector<SoundAudioClip> soundAudioClipArray;

    static GameAssets* myGameAsset();
    void onDestroy() override {
        if (_i == this) _i = nullptr;
    }
};

class SoundManager {
public:
    static void PlaySound(Sound sound, float volume);
    static void PlaySound(Sound sound);
    static ClipPtr GetAudioClip(Sound sound);

    inline static GameObject* oneShotGameObject = nullptr;
    inline static AudioSource* oneShotAudioSource = nullptr;
};

}  // namespace tf
