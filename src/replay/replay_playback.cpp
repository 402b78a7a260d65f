#include "replay/replay_playback.h"

namespace tf::replay {

PlaybackFrame Playback::next() {
    PlaybackFrame f;
    f.seconds = r_->frameSeconds[frame_];
    f.pointers = &kNoPointers;
    f.keys = &kNoKeys;
    if (input_ < r_->inputs.size() && r_->inputs[input_].frame == frame_) {
        const FrameInput& in = r_->inputs[input_++];
        f.pointers = &in.pointers;
        f.keys = &in.keys;
        f.screenWidth = in.screenWidth;
        f.screenHeight = in.screenHeight;
    }
    ++frame_;
    return f;
}

}  // namespace tf::replay
