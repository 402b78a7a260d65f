#pragma once
// Turns a score into finished clip samples: synthesis, then the shaping every game sound gets
// (loop wrap or tail trim, length limit, peak normalisation).
#include <vector>

#include "soundgen/score.h"

namespace tf::soundgen {

// Peak level of every rendered clip: -1 dBFS.
inline constexpr float kTargetPeak = 0.891f;
// How long a loop's release tail or a one-shot's ring-out is rendered after the last note.
inline constexpr double kTailSeconds = 2.5;

// Interleaved stereo at kAudioRate, not yet quantised. Loops last exactly
// Score::loopLengthBeats(); one-shots end a short release after the sound has died away.
// Throws std::runtime_error when the score renders silence.
std::vector<float> renderScoreSamples(const Score& score);

// Frame at which a beat of the score falls.
int64_t frameAtBeat(const Score& score, double beat);

}  // namespace tf::soundgen
