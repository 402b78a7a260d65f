/*
 * Feeds a recorded run back: next hands out a frame's length and input, and reading answers the
 * music's clock from the recorded readings. Both walk the replay forward with their own cursors,
 * so next must come before the readings of its frame. Mismatches don't stop playback; the first is
 * kept in problem_ and clockProblem reports it.
 */
#include "replay/replay_playback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/audio/audio.h"

namespace tf::replay {

// Call it only while frames remain. The result can point into the replay, which must outlive it.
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

void Playback::fault(std::string why) {
    if (problem_.empty()) problem_ = std::move(why);
}

double Playback::reading(const PlayedReading& r) {
    if (frame_ == 0) return r.device;
    // next has already moved frame_ on, so the frame being played is one back.
    const auto frame = std::uint32_t(frame_ - 1);
    const std::vector<ClockReading>& clock = r_->clock;
    if (reading_ < clock.size() && clock[reading_].frame < frame)
        fault("the replay's music clock holds readings its run never took");
    while (reading_ < clock.size() && clock[reading_].frame < frame) ++reading_;
    if (reading_ >= clock.size() || clock[reading_].frame != frame) {
        fault("the replay's music clock lacks a reading its run took (frame " + std::to_string(frame) + ")");
        return r.device;
    }
    const double got = clock[reading_++].seconds;
    auto s = std::find_if(stretches_.begin(), stretches_.end(),
                          [&](const Stretch& x) { return x.source == r.source; });
    if (s == stretches_.end()) s = stretches_.insert(stretches_.end(), {r.source, r.voice, got});
    // Times are compared within one voice only; a new voice on the same source may start again
    // from an earlier point.
    if (s->voice == r.voice && got < s->last) {
        char why[160];
        std::snprintf(why, sizeof why,
                      "the replay's music clock runs backwards (%.3f s after %.3f s, frame %u)", got, s->last,
                      unsigned(frame));
        fault(why);
    }
    *s = {r.source, r.voice, got};
    const double bound = kClockDriftSeconds + r_->frameSeconds[frame];
    if (std::abs(got - r.device) > bound) {
        char why[200];
        std::snprintf(why, sizeof why,
                      "the replay's music clock is %.3f s %s its frames (frame %u; a sound device keeps "
                      "within %.2f s of them): the song was not played at its own speed",
                      std::abs(got - r.device), got < r.device ? "behind" : "ahead of", unsigned(frame),
                      kClockDriftSeconds);
        fault(why);
    }
    return got;
}

std::string Playback::clockProblem() const {
    // Leftover readings can only be told once all frames are played.
    if (problem_.empty() && done() && r_->clockRecorded && reading_ < r_->clock.size())
        return "the replay's music clock holds readings its run never took";
    return problem_;
}

void Playback::handBackClock(Mixer& m) const {
    // Puts each voice where the recorded clock last had it, converted from seconds to samples.
    for (const Stretch& s : stretches_) m.seek({s.voice}, s.last * kAudioRate);
}

// p must outlive this object, since the mixer may hold it until the destructor puts the former
// keeper back.
RecordedClockInUse::RecordedClockInUse(Mixer& m, Playback& p) : mixer_(m), before_(m.clockKeeper()) {
    m.setClockKeeper(p.replay().clockRecorded ? &p : nullptr);
}

RecordedClockInUse::~RecordedClockInUse() { mixer_.setClockKeeper(before_); }

}  // namespace tf::replay
