#pragma once
// A player's own MIDI file rendered as a song: FluidSynth's MIDI player with the game's
// soundfont, cached like every other sound under a key made from the file's bytes.
#include <string>

#include "platform/audio/audio_clip.h"
#include "soundgen/synth.h"

namespace tf::soundgen {

// Longest render: a longer file plays its first three minutes, looped like every song. Three
// minutes of stereo float samples take 69 MB.
inline constexpr double kMaxMidiSongSeconds = 180;

// The song of a MIDI file already checked by tf::midi::readMidi. Throws std::runtime_error when
// FluidSynth cannot play it or it renders silence. `keepGoing` hears the seconds of music rendered so
// far and may stop the render (RenderStopped); a cached song is not rendered, so it hears nothing.
ClipPtr renderMidiSong(const std::string& bytes, const std::string& name,
                       const std::function<bool(double secondsDone)>& keepGoing = {});
// Seconds of the file's music that renderMidiSong renders, for a file that lasts `seconds`.
double renderedSeconds(double seconds);

// Its menu preview: the first seconds, faded out.
ClipPtr midiSongPreview(const std::string& bytes, const std::string& name);

}  // namespace tf::soundgen
