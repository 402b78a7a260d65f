#pragma once
// The player's settings as the preference store holds them. A missing or out-of-range value reads as
// its default, so a hand-edited or older store never breaks the game.
#include <array>
#include <string>

namespace tf {

class Mixer;
class Prefs;

struct Settings {
    static constexpr int kColumns = 4;

    int masterVolume = 100;  // percent
    int musicVolume = 100;
    int effectsVolume = 100;
    bool fullscreen = false;
    bool countIn = true;  // a 3-2-1 count-in after RESUME before time runs again
    std::array<std::string, kColumns> columnKeys{"D", "F", "J", "K"};  // key names, left column first
    // How late the player hears the sound device, in ms: SONG mode moves its tiles and judges its
    // taps by the music the player hears, not the music mixed.
    int audioOffsetMs = 0;
    static constexpr int kMaxAudioOffsetMs = 300;

    static Settings load(const Prefs& prefs);
    // All values in one batch.
    void save(Prefs& prefs) const;

    // Gain factors 0..1.
    float masterGain() const { return masterVolume / 100.0f; }
    float musicGain() const { return musicVolume / 100.0f; }
    float effectsGain() const { return effectsVolume / 100.0f; }
    // The three volumes on the mixer's buses: heard from the next block mixed.
    void applyVolumes(Mixer& mixer) const;
};

}  // namespace tf
