#pragma once
// The one FluidSynth instance of the process. Loading the soundfont takes far longer than
// rendering a short clip, so it is loaded once and the synth is reset between renders.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "soundgen/score.h"

namespace tf::soundgen {

struct SynthEvent {
    // At the same frame: the pedal lifts, notes end, the pedal goes down, notes start.
    enum Kind { PedalUp = 0, Off = 1, PedalDown = 2, On = 3 };
    int64_t frame = 0;
    Kind kind = On;
    int channel = 0;
    int key = 60;
    int velocity = 0;
};

// $TILEFALL_SOUNDFONT if set, else the General MIDI soundfont of the timgm6mb-soundfont package.
std::filesystem::path soundFontPath();
// Part of every cache key, so a different soundfont never reuses old renders.
std::uintmax_t soundFontSize();

// Renders `frames` frames of interleaved stereo at kAudioRate. Part i plays on channel i.
// `events` must be sorted by frame. Thread-safe (renders one at a time).
std::vector<float> synthesize(const std::vector<ScorePart>& parts, const std::vector<SynthEvent>& events,
                              int64_t frames);

// Plays a whole Standard MIDI File through FluidSynth's own MIDI player: at most `maxFrames`
// frames of the file, then `tailFrames` more with every note let go. The bytes must have been
// checked by the caller (tf::midi::readMidi). Thread-safe.
// `keepGoing`, if given, hears the frames done after each block and may stop the render by
// answering false; the render then throws RenderStopped.
struct RenderStopped : std::runtime_error {
    RenderStopped() : std::runtime_error("the render was stopped") {}
};
using RenderWatch = std::function<bool(int64_t framesDone)>;
std::vector<float> synthesizeMidiFile(const std::string& bytes, int64_t maxFrames, int64_t tailFrames,
                                      const RenderWatch& keepGoing = {});

}  // namespace tf::soundgen
