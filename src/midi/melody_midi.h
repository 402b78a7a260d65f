#pragma once
// Melodies of the melody maker to and from Standard MIDI Files. A melody is the game's melody
// list: rest 0 and the seven notes Do to Si as 1, 3, 5, 6, 8, 10, 12, which sound MIDI key
// kMelodyBaseKey + value (C4 to B4).
#include <filesystem>
#include <vector>

#include "midi/midi_file.h"

namespace tf::midi {

inline constexpr int kMelodyBaseKey = 59;
inline constexpr int kMaxMelodyNotes = 256;
inline constexpr int kMaxRestsInARow = 16;
inline constexpr int kExportBpm = 120;
inline constexpr int kExportPpqn = 480;

// The highest voice (drums left out), each note folded into Do..Si (a sharp or flat goes to
// the note below it), every silence longer than a beat turned into rests (one per beat beyond
// the first, at most kMaxRestsInARow), cut at kMaxMelodyNotes. Throws MidiError when no note
// is left.
std::vector<int> melodyFromMidi(const MidiSummary& midi);

// One track: a track name, `program` (General MIDI) on channel 1, a steady kExportBpm. Element i
// sounds in the second half of beat i, so every rest is a silence of more than a beat and the
// file reads back as the same melody. Written to a temporary name and renamed into place.
// Throws MidiError for a value that is no MIDI key, std::runtime_error when it cannot write.
void saveMelodyMidi(const std::filesystem::path& file, const std::vector<int>& melody, int program);

}  // namespace tf::midi
