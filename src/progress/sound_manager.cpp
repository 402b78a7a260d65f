/*
 * Looks a Sound up in a table copied from a resource template and plays its clip in the current
 * scene. The table and the shared one-shot player belong to that scene but are held by static
 * pointers, so these are cleared when the scene's objects go and again by the class-wide reset;
 * the next use builds new ones.
 */
#include "progress/sound_manager.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/services.h"

namespace tf {

namespace {
// Forgets the shared one-shot player when its scene ends.
class OneShotHolder : public ComponentOf<OneShotHolder> {
public:
    // Otherwise the static pointers would outlive the scene's object, and the next PlaySound
    // without a volume would use a destroyed source.
    void onDestroy() override {
        SoundManager::oneShotGameObject = nullptr;
        SoundManager::oneShotAudioSource = nullptr;
    }
};

const bool registered = registerClassWideReset([] {
    GameAssets::_i = nullptr;
    SoundManager::oneShotGameObject = nullptr;
    SoundManager::oneShotAudioSource = nullptr;
});
}  // namespace

const char* soundName(Sound s) {
    switch (s) {
        case Sound::OnClick:
            return "OnClick";
        case Sound::OffClick:
            return "OffClick";
        case Sound::loading:
            return "loading";
        case Sound::warning:
            return "warning";
        case Sound::Yes:
            return "Yes";
        case Sound::No:
            return "No";
        case Sound::ads:
            return "ads";
        case Sound::locked:
            return "locked";
        case Sound::startGame:
            return "startGame";
    }
    return "?";
}

GameAssets* GameAssets::myGameAsset() {
    if (_i) return _i;
    GameObject* tmpl = Resources::load("GameAssets");
    if (!tmpl) return nullptr;
    GameObject& copy = Engine::current().scene().instantiate(*tmpl);
    copy.setActive(true);
    _i = copy.get<GameAssets>();
    return _i;
}

// The first entry for a sound wins, even when its clip is null. A missing table and a missing
// entry both end in the logged error and nullptr.
ClipPtr SoundManager::GetAudioClip(Sound sound) {
    if (GameAssets* table = GameAssets::myGameAsset())
        for (const SoundAudioClip& e : table->soundAudioClipArray)
            if (e.sound == sound) return e.audioClip;
    Log::error(std::string("Sound") + soundName(sound) + "not found!");
    return nullptr;
}

void SoundManager::PlaySound(Sound sound, float volume) {
    ClipPtr clip = GetAudioClip(sound);
    if (!clip) return;
    Scene& scene = Engine::current().scene();
    GameObject& obj = scene.create("Sound");
    auto& source = obj.add<AudioSource>();
    source.clip = clip;
    source.setVolume(volume);
    source.play();
    // Each call has its own object, removed after the clip's length, so overlapping sounds keep
    // their own volumes.
    scene.destroy(obj, clip->length());
}

void SoundManager::PlaySound(Sound sound) {
    // Only the first call in a scene builds the player; later ones reuse it until its holder
    // clears the pointers.
    if (!oneShotGameObject) {
        oneShotGameObject = &Engine::current().scene().create("One Shot Sound");
        oneShotAudioSource = &oneShotGameObject->add<AudioSource>();
        oneShotGameObject->add<OneShotHolder>();
    }
    oneShotAudioSource->playOneShot(GetAudioClip(sound));
}

}  // namespace tf
