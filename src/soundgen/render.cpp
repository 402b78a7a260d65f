/*
 * Turns a score into samples in three stages: notes and pedal moves become events stamped with
 * frames, synthesize plays them, and the result is shaped and scaled to kTargetPeak. Loops have
 * their tail folded into the start, while one-shots are trimmed and optionally cut short. The peak
 * is measured before shaping, for the silence test and trim threshold, and again afterwards
 * because folding and fading change it.
 */
#include "soundgen/render.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/audio/audio_clip.h"
#include "soundgen/synth.h"

namespace tf::soundgen {
namespace {

constexpr double kSilenceBelowPeak = 0.003;  // -50 dB under the peak counts as died away
constexpr double kReleaseKeepSeconds = 0.04;
constexpr double kMaxLengthFadeSeconds = 0.08;

float peakOf(const std::vector<float>& s) {
    float peak = 0;
    for (float x : s) peak = std::max(peak, std::abs(x));
    return peak;
}

// Raised-cosine fade to silence over the last `frames` frames.
void fadeOut(std::vector<float>& s, int64_t frames) {
    int64_t total = int64_t(s.size() / 2);
    frames = std::min(frames, total);
    for (int64_t i = 0; i < frames; ++i) {
        // t ends at exactly 1, so the last frame is silent: over 4 frames the gains are about
        // 0.85, 0.5, 0.15 and 0.
        double t = double(i + 1) / double(frames);
        float g = float(0.5 * (1 + std::cos(M_PI * t)));
        int64_t f = total - frames + i;
        s[size_t(f * 2)] *= g;
        s[size_t(f * 2 + 1)] *= g;
    }
}

// The sound after the loop end is what the last bar leaves ringing; adding it to the start makes
// the loop seam inaudible.
void wrapTail(std::vector<float>& s, int64_t loopFrames) {
    // The modulo lets a tail longer than the loop go round repeatedly: a 1 s loop with a 2.5 s
    // tail gets two full layers and a half. loopFrames must be above zero.
    for (size_t i = size_t(loopFrames) * 2; i < s.size(); ++i) s[i % (size_t(loopFrames) * 2)] += s[i];
    s.resize(size_t(loopFrames) * 2);
}

void trimRelease(std::vector<float>& s, float peak) {
    float threshold = float(peak * kSilenceBelowPeak);
    int64_t last = int64_t(s.size() / 2) - 1;
    while (last > 0 && std::abs(s[size_t(last * 2)]) < threshold &&
           std::abs(s[size_t(last * 2 + 1)]) < threshold)
        --last;
    // Keeps 40 ms after the last audible frame, or whatever is left, so the fade normally falls on
    // sound already below the threshold.
    int64_t keep =
        std::min<int64_t>(int64_t(s.size() / 2), last + 1 + int64_t(kReleaseKeepSeconds * kAudioRate));
    s.resize(size_t(keep) * 2);
    fadeOut(s, int64_t(kReleaseKeepSeconds * kAudioRate));
}

}  // namespace

int64_t frameAtBeat(const Score& score, double beat) {
    // Rounds from the absolute beat, so errors do not add up along the piece. At 120 beats per
    // minute, beat 1 is frame 24000.
    return std::llround(beat * score.secondsPerBeat() * kAudioRate);
}

std::vector<float> renderScoreSamples(const Score& score) {
    std::vector<SynthEvent> events;
    int64_t lastOff = 0;
    for (const ScoreNote& n : score.notes) {
        int64_t on = frameAtBeat(score, n.startBeat);
        int64_t off = frameAtBeat(score, n.startBeat + n.lengthBeats);
        events.push_back({on, SynthEvent::On, n.part, n.key, n.velocity});
        events.push_back({off, SynthEvent::Off, n.part, n.key, 0});
        lastOff = std::max(lastOff, off);
    }
    for (const ScorePedal& p : score.pedals) {
        int64_t at = frameAtBeat(score, p.beat);
        events.push_back({at, p.down ? SynthEvent::PedalDown : SynthEvent::PedalUp, p.part, 0, 0});
        lastOff = std::max(lastOff, at);
    }
    // Events on one frame run in the order of SynthEvent's kinds, so reordering those changes what
    // happens when a key is released and struck again at once.
    std::stable_sort(events.begin(), events.end(), [](const SynthEvent& a, const SynthEvent& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.kind < b.kind;
    });

    int64_t tail = int64_t(kTailSeconds * kAudioRate);
    int64_t loopFrames = frameAtBeat(score, score.loopLengthBeats());
    int64_t frames = score.loop ? loopFrames + tail : lastOff + tail;
    std::vector<float> s = synthesize(score.parts, events, frames);

    float peak = peakOf(s);
    if (peak < 1e-5f) throw std::runtime_error("'" + score.title + "' renders silence");
    if (score.loop) {
        wrapTail(s, loopFrames);
    } else {
        trimRelease(s, peak);
        if (score.maxSeconds > 0) {
            int64_t limit = int64_t(score.maxSeconds * kAudioRate);
            if (int64_t(s.size() / 2) > limit) {
                s.resize(size_t(limit) * 2);
                // The quarter limit keeps very short clips from being mostly fade: a 0.2 s limit
                // fades over 50 ms, not 80.
                fadeOut(s, std::min(int64_t(kMaxLengthFadeSeconds * kAudioRate), limit / 4));
            }
        }
    }

    peak = peakOf(s);
    float gain = kTargetPeak / peak;
    for (float& x : s) x *= gain;
    return s;
}

}  // namespace tf::soundgen
