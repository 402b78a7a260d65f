#pragma once
// Every key and key family of the preference store, named once.
#include <string>

namespace tf::keys {

inline constexpr const char* EnYuksekSkor = "EnYuksekSkor";        // gold balance
inline constexpr const char* diaSkor = "diaSkor";                  // diamond balance
inline constexpr const char* Skor = "Skor";                        // run score (= gold earned this run)
inline constexpr const char* diaSkorEksiltme = "diaSkorEksiltme";  // diamonds earned this run
inline constexpr const char* BestSkor = "BestSkor";
inline constexpr const char* LastMusic = "LastMusic";
inline constexpr const char* LastButton = "LastButton";
inline constexpr const char* oyun1menu = "oyun1menu";
inline constexpr const char* oyun2menu = "oyun2menu";
inline constexpr const char* TSplash = "TSplash";
inline constexpr const char* T1 = "T1";
inline constexpr const char* T2 = "T2";
inline constexpr const char* T3 = "T3";
inline constexpr const char* T4 = "T4";
inline constexpr const char* T5 = "T5";
inline constexpr const char* BeatTutorial = "BeatTutorial";
inline constexpr const char* ReadyTutorials = "ReadyTutorials";
inline constexpr const char* listemizCount = "listemizCount";
inline constexpr const char* DisplayName = "DisplayName";
inline constexpr const char* DisplayScore = "DisplayScore";

// Unlock values.
inline constexpr const char* Acik = "Acik";
inline constexpr const char* Kapali = "Kapali";
inline constexpr const char* Yes = "Yes";
inline constexpr const char* No = "No";

// Families: a stem and a decimal index, no separator, no leading zeros.
inline std::string med(int n) { return "med" + std::to_string(n); }
inline std::string menu1Ens(int n) { return "menu1Ens" + std::to_string(n); }
inline std::string listemizNote(int slot, int i) {
    return "listemiz" + std::to_string(slot) + std::to_string(i);
}
inline std::string listemizCountOf(int slot) { return "listemiz" + std::to_string(slot) + "Count"; }
inline std::string sonKayit(int i) { return "sonKayit" + std::to_string(i); }

}  // namespace tf::keys

// The player's settings. A dot in the name keeps them apart from every key family above (a stem and
// digits) and from anything the game stores. Absent means the default of `Settings` (settings.h).
namespace tf::keys::settings {
inline constexpr const char* masterVolume = "settings.masterVolume";    // int, percent 0..100
inline constexpr const char* musicVolume = "settings.musicVolume";      // int, percent 0..100
inline constexpr const char* effectsVolume = "settings.effectsVolume";  // int, percent 0..100
inline constexpr const char* fullscreen = "settings.fullscreen";        // int 0|1
inline constexpr const char* countIn = "settings.countIn";              // int 0|1: 3-2-1 before a resume
inline constexpr const char* columnKeys =
    "settings.columnKeys";  // string: key names, left column first, space-separated
inline constexpr const char* window = "settings.window";  // string "X Y W H": the window's last place
inline constexpr const char* audioOffset =
    "settings.audioOffset";                                   // int, ms the sound device is late: -300..300
inline constexpr const char* playMode = "settings.playMode";  // int: 0 CLASSIC, 1 SONG mode
}  // namespace tf::keys::settings

// What the platform keeps of the player's leaderboard account, apart from the game's keys as the
// settings are. The store's copy of the device identifier is "device.identifier"
// (platform/device_identity.h).
namespace tf::keys::device {
inline constexpr const char* account = "device.account";  // string: the backend player id last logged in
}  // namespace tf::keys::device
