/*
 * Plays a track of evenly spaced clicks and measures each tap against the nearest one on the
 * playing source's own clock. Opening the panel clears the old taps and starts the track, and taps
 * from the pad and the keyboard meet in Tap(). The last tap needed calls finish(), which hands the
 * median to the settings. listening_ gates all of this, so taps before opening, after closing or
 * after the result are dropped.
 */
#include "songmode/offset_calibration.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/input/keyboard.h"
#include "platform/ui/ui.h"
#include "progress/settings.h"
#include "progress/settings_panel.h"
#include "soundgen/soundgen.h"

namespace tf::songmode {

namespace {
constexpr int kClickProgram = 115;  // woodblock
constexpr int kClickKey = 76;
// 2 + 6 + 1 = 9 clicks. The one to spare lets a player skip a click and still reach six taps.
constexpr int kBeats = kCalibrationCountIn + kCalibrationTaps + 1;

// std::to_string writes the minus itself, so only a positive number needs a sign added: "+40 MS",
// "0 MS", "-15 MS".
std::string signedMs(int ms) { return (ms > 0 ? "+" : "") + std::to_string(ms) + " MS"; }
}  // namespace

// Built on the first call and kept for later ones. If the click can't be rendered, track stays
// null, so the next call tries again.
ClipPtr OffsetCalibration::clickTrack() {
    static ClipPtr track;
    if (track) return track;
    ClipPtr click;
    try {
        click = soundgen::renderTone(kClickProgram, kClickKey, soundgen::kToneVelocity, 0.1f);
    } catch (const std::exception& e) {
        Log::error(std::string("the calibration click could not be rendered: ") + e.what());
        return nullptr;
    }
    auto out = std::make_shared<AudioClip>();
    out->name = "calibration-clicks";
    // 0.5 + 9 * 0.6 + 0.5 = 6.4 s. The last click starts at 5.3 s and has room to ring.
    const double seconds = kFirstClickSeconds + kBeats * kCalibrationBeatSeconds + 0.5;
    out->samples.assign(std::size_t(seconds * kAudioRate) * 2, 0.0f);
    for (int b = 0; b < kBeats; ++b) {
        // Rounded to a whole frame before doubling, so the index is even and the two interleaved
        // channels keep their places.
        const std::size_t at =
            std::size_t(std::llround((kFirstClickSeconds + b * kCalibrationBeatSeconds) * kAudioRate)) * 2;
        for (std::size_t i = 0; i < click->samples.size() && at + i < out->samples.size(); ++i)
            out->samples[at + i] += click->samples[i];
    }
    track = out;
    return track;
}

void OffsetCalibration::OnClickOpen() {
    lateness_.clear();
    listening_ = true;
    if (progress) progress->text = "TAP WITH THE CLICKS";
    if (panel) panel->setActive(true);
    clicks->clip = clickTrack();
    clicks->play();
}

void OffsetCalibration::OnClickClose() {
    listening_ = false;
    clicks->stop();
    if (panel) panel->setActive(false);
}

void OffsetCalibration::update() {
    if (!listening_) return;
    // Repeats are left out because a held key would otherwise fill the list by itself.
    for (const KeyEvent& e : Keyboard::events())
        if (e.down && !e.repeat && !Keyboard::sameKey(e.name, "Escape")) Tap();
}

void OffsetCalibration::Tap() {
    if (!listening_) return;
    const double t = clicks->playedSeconds() - kFirstClickSeconds;
    // A tap 1.27 s after the first click is nearest to beat 2 (1.2 s) and is 0.07 s late. Rounding
    // to the nearest beat limits what can be measured to half a beat, 0.3 s, either way.
    const int beat = int(std::lround(t / kCalibrationBeatSeconds));
    if (beat < kCalibrationCountIn || beat >= kBeats) return;
    lateness_.push_back(t - beat * kCalibrationBeatSeconds);
    if (progress)
        progress->text = std::to_string(lateness_.size()) + " OF " + std::to_string(kCalibrationTaps);
    if (int(lateness_.size()) >= kCalibrationTaps) finish();
}

void OffsetCalibration::finish() {
    listening_ = false;
    std::vector<double> sorted = lateness_;
    std::sort(sorted.begin(), sorted.end());
    // Needs at least one tap. With six, this is the mean of sorted[3] and sorted[2]; with an odd
    // count both indices are the same middle one.
    const double median = (sorted[sorted.size() / 2] + sorted[(sorted.size() - 1) / 2]) / 2;
    const int ms = std::clamp(int(std::lround(median * 1000)), -Settings::kMaxAudioOffsetMs,
                              Settings::kMaxAudioOffsetMs);
    if (settings) settings->SetAudioOffset(ms);
    if (progress) progress->text = "OFFSET " + signedMs(ms);
}

}  // namespace tf::songmode
