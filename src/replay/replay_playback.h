#pragma once
// Hands out a replay's frames one at a time: each frame's length, its input, and the screen size
// it was seen at, for whoever runs the engine (the headless runner, the window, the verifier).
#include <cstddef>
#include <memory>

#include "replay/replay.h"

namespace tf::replay {

struct PlaybackFrame {
    double seconds = 0;
    const std::vector<PointerInput>* pointers = nullptr;
    const KeyInput* keys = nullptr;
    int screenWidth = 0, screenHeight = 0;  // 0: unchanged
};

class Playback {
public:
    explicit Playback(std::shared_ptr<const Replay> r) : r_(std::move(r)) {}
    bool done() const { return frame_ >= r_->frameSeconds.size(); }
    std::size_t frame() const { return frame_; }
    const Replay& replay() const { return *r_; }
    // The next frame; call only while !done().
    PlaybackFrame next();

private:
    std::shared_ptr<const Replay> r_;
    std::size_t frame_ = 0, input_ = 0;
    inline static const std::vector<PointerInput> kNoPointers{};
    inline static const KeyInput kNoKeys{};
};

}  // namespace tf::replay
