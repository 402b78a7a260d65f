#pragma once
// The music's played position as the game reads it. A window's sound device takes the mixer's
// samples at its own pace, in the middle of a frame too; so each source's position is read from the
// mixer once a frame (and again once the source is started or stopped), every read of the game in
// that frame gets that reading, and the reading goes through the mixer's keeper if it has one. A
// replay's recorder is one: it writes each reading down; its playback is another, handing them back
// in the device's place, so that a run whose clock came from a window's device plays again exactly.
// Reads between frames (a bot's, a test's) see the mixer as it is and pass no keeper.
#include <cstdint>

namespace tf {

class AudioSource;

struct PlayedReading {
    const AudioSource* source;  // which source, only to tell one from another
    std::uint64_t voice;        // its main voice: a new one is a new stretch of play from its start
    double device;              // what the mixer says, in seconds
};

class PlayedClockKeeper {
public:
    virtual ~PlayedClockKeeper() = default;
    // A fresh reading in the frame being run: the answer is what the game reads all this frame.
    virtual double reading(const PlayedReading& r) = 0;
};

}  // namespace tf
