#pragma once
// Hands out a replay's frames one at a time: each frame's length, its input, and the screen size
// it was seen at, for whoever runs the engine (the headless runner, the window, the verifier); and,
// in the sound device's place, the readings the run's music clock took in each frame.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/played_clock.h"
#include "replay/replay.h"

namespace tf {
class Mixer;
}

namespace tf::replay {

struct PlaybackFrame {
    double seconds = 0;
    const std::vector<PointerInput>* pointers = nullptr;
    const KeyInput* keys = nullptr;
    int screenWidth = 0, screenHeight = 0;  // 0: unchanged
};

class Playback : public PlayedClockKeeper {
public:
    explicit Playback(std::shared_ptr<const Replay> r) : r_(std::move(r)) {}
    bool done() const { return frame_ >= r_->frameSeconds.size(); }
    std::size_t frame() const { return frame_; }
    const Replay& replay() const { return *r_; }
    // The next frame; call only while !done().
    PlaybackFrame next();

    // The recorded reading the frame being run took here. Each one is held to what a sound device
    // could have read beside the mixer the frames drive (`r.device`, when that is what drives it):
    // never back within a stretch of play, never further from it than kClockDriftSeconds and the
    // frame's own length. The first reading that breaks this is why the replay is refused.
    double reading(const PlayedReading& r) override;
    // Why the recorded clock is not one the run could have had ("" when it is); once done(), also
    // readings the run never took.
    std::string clockProblem() const;
    // Puts each voice whose clock was handed out where its last reading left it, so that play goes
    // on from there on the device (after a replay watched inside the game).
    void handBackClock(Mixer& m) const;

private:
    void fault(std::string why);

    std::shared_ptr<const Replay> r_;
    std::size_t frame_ = 0, input_ = 0, reading_ = 0;
    struct Stretch {
        const AudioSource* source;
        std::uint64_t voice;
        double last;
    };
    std::vector<Stretch> stretches_;  // by source: its last reading
    std::string problem_;
    inline static const std::vector<PointerInput> kNoPointers{};
    inline static const KeyInput kNoKeys{};
};

// While it lives, the playback's readings stand in for the sound device's on the mixer (a replay of
// format 2 has none: it plays on the mixer as it was recorded, and nobody else hears its readings).
class RecordedClockInUse {
public:
    RecordedClockInUse(Mixer& m, Playback& p);
    ~RecordedClockInUse();
    RecordedClockInUse(const RecordedClockInUse&) = delete;
    RecordedClockInUse& operator=(const RecordedClockInUse&) = delete;

private:
    Mixer& mixer_;
    PlayedClockKeeper* before_;
};

}  // namespace tf::replay
