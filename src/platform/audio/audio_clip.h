#pragma once
// Sound data: a clip is a block of stereo samples at the mixer's rate.
#include <memory>
#include <string>
#include <vector>

namespace tf {

inline constexpr int kAudioRate = 48000;

// Interleaved stereo float samples (left, right, left, ...) in -1..1 at kAudioRate.
struct AudioClip {
    std::string name;
    std::vector<float> samples;
    int frames() const { return int(samples.size() / 2); }
    float length() const { return float(frames()) / kAudioRate; }  // seconds
};

using ClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace tf
