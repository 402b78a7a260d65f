#pragma once
// Charts of whole song files: a built-in song's note data, or a MIDI file a player brought.
#include <filesystem>
#include <string>

#include "songmode/chart.h"

namespace tf::songmode {

// Throws soundgen::ScoreError or std::runtime_error as the renderer would for the same file.
Chart chartOfNotesFile(const std::filesystem::path& notesFile, Difficulty difficulty);
// The bytes of a whole file; throws midi::MidiError.
Chart chartOfMidiBytes(const std::string& bytes, Difficulty difficulty);

}  // namespace tf::songmode
