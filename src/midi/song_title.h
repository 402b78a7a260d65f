#pragma once
// The title a MIDI file goes by in the song list: the sequence's name (the first track's name),
// unless that is a word a sequencer writes on any track ("Track 7", "Melody 1", "Drums"), which
// says nothing of the song; then the file's own name.
#include <string>
#include <string_view>

#include "midi/midi_file.h"

namespace tf::midi {

// True for a name such as "Track7", "Melody 1", "Bass", "Drums", "Untitled" or "12".
bool isGenericTrackName(std::string_view name);

// Never empty: the sequence's name, else the file's stem, else "My song".
std::string songTitle(const MidiSummary& summary, std::string_view fileStem);

}  // namespace tf::midi
