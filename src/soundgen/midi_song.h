#pragma once
// A player's own MIDI file rendered as a song: FluidSynth's MIDI player with the game's
// soundfont, cached like every other sound under a key made from the file's bytes.
#include <string>

#include "platform/audio_clip.h"

namespace tf::soundgen {

// Longest render: the file's own music is cut here (the file checks allow no longer a song).
inline constexpr double kMaxMidiSongSeconds = 600;

// The song of a MIDI file already checked by tf::midi::readMidi. Throws std::runtime_error when
// FluidSynth cannot play it or it renders silence.
ClipPtr renderMidiSong(const std::string& bytes, const std::string& name);

// Its menu preview: the first seconds, faded out.
ClipPtr midiSongPreview(const std::string& bytes, const std::string& name);

}  // namespace tf::soundgen
