#pragma once
// The voice a player would call the tune, taken out of a song: the notes its chart is made from.
#include <vector>

#include "midi/midi_file.h"
#include "soundgen/score.h"

namespace tf::songmode {

struct MelodyNote {
    double startSeconds = 0, endSeconds = 0;  // where the song's render sounds it
    double lengthBeats = 1;                   // in the song's own beats, tempo changes counted
    int key = 60;
    int velocity = 80;
};

struct Melody {
    std::vector<MelodyNote> notes;  // by start, then key
    int program = 0;                // General MIDI program the tune is played on
    int bank = 0;
    double lengthSeconds = 0;  // the whole song, not only its tune
};

// The part named "melody" if there is one, else "rh" (the right hand of the built-in songs), else
// the first part that is not a drum kit. Times are the renderer's own frames, so a tile's note
// and the note in the render are the same sample.
Melody melodyOfScore(const soundgen::Score& score);
// Index of that part in score.parts, or -1 when there is none.
int melodyPart(const soundgen::Score& score);

// A track whose name says it holds the tune ("Melody", "Lead", "Vocals"...), else the voice (the
// notes of one channel of one track) that sounds highest among those that play a good share of
// the song. Drums (channel 10) are never the tune; the bass, sounding lowest, is not chosen.
Melody melodyOfMidi(const midi::MidiSummary& midi);

}  // namespace tf::songmode
