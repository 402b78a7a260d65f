/*
 * Moves the player's settings between the preference store and a plain struct, and puts the
 * volumes on the mixer. Loading starts from the struct's defaults and replaces only what the store
 * holds in usable form; saving clamps the numbers to the same ranges.
 */
#include "progress/settings.h"

#include <algorithm>
#include <sstream>

#include "platform/audio/audio.h"
#include "platform/store/prefs.h"
#include "progress/keys.h"

namespace tf {

namespace {

// An absent key gives the fallback, while a stored number is clamped: 150 reads as 100 and -5 as
// 0.
int percentOr(const Prefs& prefs, const char* key, int fallback) {
    if (!prefs.hasKey(key)) return fallback;
    return std::clamp(prefs.getInt(key), 0, 100);
}

bool flagOr(const Prefs& prefs, const char* key, bool fallback) {
    return prefs.hasKey(key) ? prefs.getInt(key) != 0 : fallback;
}

}  // namespace

Settings Settings::load(const Prefs& prefs) {
    namespace k = keys::settings;
    // Already holds the defaults, so each field can serve as its own fallback below.
    Settings s;
    s.masterVolume = percentOr(prefs, k::masterVolume, s.masterVolume);
    s.musicVolume = percentOr(prefs, k::musicVolume, s.musicVolume);
    s.effectsVolume = percentOr(prefs, k::effectsVolume, s.effectsVolume);
    s.fullscreen = flagOr(prefs, k::fullscreen, s.fullscreen);
    s.countIn = flagOr(prefs, k::countIn, s.countIn);
    if (prefs.hasKey(k::audioOffset))
        s.audioOffsetMs = std::clamp(prefs.getInt(k::audioOffset), -kMaxAudioOffsetMs, kMaxAudioOffsetMs);
    // Take the stored binding only when it names one key per column, all different.
    std::istringstream in(prefs.getString(k::columnKeys));
    std::array<std::string, kColumns> keysRead;
    // Counts the names read; -1 marks too many. "D F J" ends at 3 and "D F J K L" at -1, and both
    // keep the default keys.
    int n = 0;
    for (std::string name; in >> name;) {
        if (n == kColumns) {
            n = -1;
            break;
        }
        keysRead[n++] = name;
    }
    bool distinct = true;
    for (int i = 0; i < kColumns && n == kColumns; ++i)
        for (int j = i + 1; j < kColumns; ++j) distinct = distinct && keysRead[i] != keysRead[j];
    if (n == kColumns && distinct) s.columnKeys = keysRead;
    return s;
}

void Settings::save(Prefs& prefs) const {
    namespace k = keys::settings;
    auto batch = prefs.batch();
    prefs.setInt(k::masterVolume, std::clamp(masterVolume, 0, 100));
    prefs.setInt(k::musicVolume, std::clamp(musicVolume, 0, 100));
    prefs.setInt(k::effectsVolume, std::clamp(effectsVolume, 0, 100));
    prefs.setInt(k::fullscreen, fullscreen ? 1 : 0);
    prefs.setInt(k::countIn, countIn ? 1 : 0);
    prefs.setInt(k::audioOffset, std::clamp(audioOffsetMs, -kMaxAudioOffsetMs, kMaxAudioOffsetMs));
    std::string joined;
    // The single spaces are what load splits on, so a name with a space in it would come back as
    // two.
    for (const auto& name : columnKeys) joined += (joined.empty() ? "" : " ") + name;
    prefs.setString(k::columnKeys, joined);
}

// Gains are sent as fractions, 80 percent as 0.8; nothing is stored here.
void Settings::applyVolumes(Mixer& mixer) const {
    mixer.setMasterGain(masterGain());
    mixer.setBusGain(AudioBus::Music, musicGain());
    mixer.setBusGain(AudioBus::Effects, effectsGain());
}

}  // namespace tf
