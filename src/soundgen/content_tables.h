#pragma once
// The content tables: songs.tsv, hitsounds.tsv and instruments.tsv in the content folder
// (formats in content/README.md). File columns are relative to the content folder; the
// loaders return them as full paths and check that they exist.
#include <filesystem>
#include <string>
#include <vector>

#include "soundgen/currency.h"

namespace tf::soundgen {

struct SongEntry {
    std::filesystem::path file;  // .notes file of the song
    std::string title;
    float rpm = 0;  // tile fall speed, world units per second
    int price = 0;
    Currency currency = Currency::Gold;
    float previewStart = 0;  // seconds into the song
    float previewSeconds = 0;
};

struct HitSoundEntry {
    std::filesystem::path file;  // .notes file
    std::string name;            // "miss", "default-<song file stem>", or a hit-sound name
};

struct InstrumentEntry {
    std::string name;
    int program = 0;  // General MIDI program
    int key = 59;     // MIDI key of the rendered tone, played at rate 1
    float seconds = 1;
    int price = 0;
    Currency currency = Currency::Gold;
    int bonus = 1;
    std::filesystem::path preview;  // short .notes phrase for the menu's preview button
};

// Loudness of instrument tones.
inline constexpr int kToneVelocity = 100;

// Each throws std::runtime_error "<file>:<line>: <problem>" for a malformed table.
std::vector<SongEntry> loadSongs(const std::filesystem::path& contentDir);
std::vector<HitSoundEntry> loadHitSounds(const std::filesystem::path& contentDir);
std::vector<InstrumentEntry> loadInstruments(const std::filesystem::path& contentDir);

}  // namespace tf::soundgen
