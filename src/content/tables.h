#pragma once
// The content tables: songs.tsv, hitsounds.tsv and instruments.tsv in the content folder
// (formats in content/README.md). File columns are relative to the content folder; the
// loaders return them as full paths and check that they exist. Below the game and the sound
// renderer: both read their tables from here, and nothing here knows of either.
#include <filesystem>
#include <string>
#include <vector>

#include "content/currency.h"

namespace tf::content {

// Bounds of what content may ask for. Beyond them a value is a typo, and would cost the renderer
// memory without end (a note lasting for days) or send tiles through the screen in one step.
inline constexpr double kMaxRenderSeconds = 300;  // any one rendered sound; songs last about a minute
inline constexpr float kMaxToneSeconds = 30;      // an instrument's held tone
inline constexpr float kMaxTileSpeed = 100;       // world units per second; the screen is 10 tall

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

// Each throws std::runtime_error "<file>:<line>: <problem>" for a malformed table.
std::vector<SongEntry> loadSongs(const std::filesystem::path& contentDir);
std::vector<HitSoundEntry> loadHitSounds(const std::filesystem::path& contentDir);
std::vector<InstrumentEntry> loadInstruments(const std::filesystem::path& contentDir);

// The content folder: $TILEFALL_CONTENT_DIR, else found next to the binary (paths::contentDir).
std::filesystem::path dir();

// The tables of dir(), read once per process.
const std::vector<SongEntry>& songs();
// Every row of hitsounds.tsv, the miss sound and the songs' defaults included.
const std::vector<HitSoundEntry>& allHitSounds();
// The hit sounds a player can choose from (not the miss sound, not the songs' defaults).
const std::vector<HitSoundEntry>& hitSounds();
const std::vector<InstrumentEntry>& instruments();

}  // namespace tf::content
