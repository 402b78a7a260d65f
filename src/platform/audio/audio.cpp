#include "platform/audio/audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/core/engine.h"

namespace tf {

// ---- mixer ----------------------------------------------------------------------------------

Mixer::VoiceId Mixer::play(ClipPtr clip, std::shared_ptr<SourceParams> params, bool loop, float scale,
                           bool oneShot) {
    if (!clip || clip->frames() == 0) return {};
    std::lock_guard lock(mutex_);
    const double start = params->pitch < 0 ? double(clip->frames() - 1) : 0.0;
    voices_.push_back({nextId_, std::move(clip), std::move(params), start, loop, scale, oneShot, false});
    return {nextId_++};
}

void Mixer::stop(VoiceId v) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [&](const Voice& x) { return x.id == v.value; });
}

void Mixer::stopAll(const SourceParams* p) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [&](const Voice& x) { return x.params.get() == p; });
}

bool Mixer::playing(VoiceId v) const {
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& x) { return x.id == v.value; });
}

bool Mixer::anyPlaying(const SourceParams* p) const {
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& x) { return x.params.get() == p && !x.params->paused; });
}

double Mixer::position(VoiceId v) const {
    std::lock_guard lock(mutex_);
    for (auto& x : voices_)
        if (x.id == v.value) return x.pos;
    return 0;
}

void Mixer::seek(VoiceId v, double pos) {
    std::lock_guard lock(mutex_);
    for (auto& x : voices_)
        if (x.id == v.value) x.pos = pos;
}

namespace {
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

std::optional<double> Mixer::heardPosition(VoiceId v) const {
    std::lock_guard lock(mutex_);
    for (auto& x : voices_) {
        if (x.id != v.value) continue;
        if (x.lastAdvance == 0 || lastBlock_.frames == 0 || std::isnan(lastBlock_.askedAt)) return x.pos;
        const double blockSeconds = double(lastBlock_.frames) / kAudioRate;
        const double heard = std::clamp((steadySeconds() - lastBlock_.askedAt) / blockSeconds, 0.0, 1.0);
        double pos = x.pos - x.lastAdvance * (1 - heard);
        if (x.loop && x.clip && x.clip->frames() > 0)
            pos -= std::floor(pos / x.clip->frames()) * x.clip->frames();
        return pos;
    }
    return std::nullopt;
}

double Mixer::framesAhead(VoiceId v, double seconds) const {
    std::lock_guard lock(mutex_);
    for (auto& x : voices_) {
        if (x.id != v.value) continue;
        if (x.params->paused || (held_ && !x.params->ignoresHold) || lastBlock_.frames == 0) return 0;
        return x.lastAdvance * seconds * kAudioRate / lastBlock_.frames;
    }
    return 0;
}

void Mixer::blockAskedAt(double steadySeconds) {
    std::lock_guard lock(mutex_);
    nextAskedAt_ = steadySeconds;
}

int Mixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return int(voices_.size());
}

namespace {

// How many frames from `pos` on can be mixed with no range checks: every position read stays at
// least half a frame clear of both ends of the clip (0 and n - 1), so neither a loop's wrap, the
// end of a one-shot nor the last frame's neighbour can come up within them.
int framesClearOfTheEnds(double pos, double rate, int n, int most) {
    if (!(pos >= 0 && pos < n - 1)) return 0;
    double k;
    if (rate > 0)
        k = std::floor((n - 1 - pos - 0.5) / rate);
    else if (rate < 0)
        k = std::floor((pos - 0.5) / -rate);
    else if (rate == 0)
        k = most;
    else
        return 0;  // not a number: the careful path copes
    return k <= 0 ? 0 : int(std::min(k, double(most)));
}

}  // namespace

void Mixer::mix(float* out, int frames) {
    std::memset(out, 0, sizeof(float) * std::size_t(frames) * 2);
    std::lock_guard lock(mutex_);
    const float master = masterGain_;
    for (Voice& v : voices_) {
        v.lastAdvance = 0;
        if (v.params->paused || (held_ && !v.params->ignoresHold)) continue;
        const float* s = v.clip->samples.data();
        const int n = v.clip->frames();
        const float vol = v.params->volume * v.scale * master * busGain_[int(v.params->bus.load())];
        const double rate = v.params->pitch;
        double pos = v.pos;
        bool ended = false;
        int i = 0;
        while (i < frames) {
            // Away from the ends, the same sums without the checks; at rate 1 on a whole frame the
            // neighbour's weight is 0, so the sum is the frame itself (bit for bit the same).
            if (const int run = framesClearOfTheEnds(pos, rate, n, frames - i); run > 0) {
                if (rate == 1 && pos == std::floor(pos)) {
                    const float* __restrict from = s + 2 * std::size_t(pos);
                    float* __restrict to = out + 2 * i;
                    for (int j = 0; j < 2 * run; ++j) to[j] += vol * from[j];
                    pos += run;
                } else {
                    for (int j = i; j < i + run; ++j) {
                        const int i0 = int(pos);
                        const float f = float(pos - i0);
                        out[2 * j] += vol * (s[2 * i0] + (s[2 * i0 + 2] - s[2 * i0]) * f);
                        out[2 * j + 1] += vol * (s[2 * i0 + 1] + (s[2 * i0 + 3] - s[2 * i0 + 1]) * f);
                        pos += rate;
                    }
                }
                i += run;
                continue;
            }
            if (v.loop) {
                // A loop is n frames long: after the last frame comes the first one again.
                if (pos < 0 || pos >= n) pos -= std::floor(pos / n) * n;
                if (pos >= n) pos = 0;
            } else if (pos < 0 || pos > n - 1) {
                ended = true;
                break;
            }
            // Linear interpolation between neighbouring frames (across the seam of a loop).
            const int i0 = int(pos);
            const int i1 = v.loop ? (i0 + 1) % n : std::min(i0 + 1, n - 1);
            const float f = float(pos - i0);
            out[2 * i] += vol * (s[2 * i0] + (s[2 * i1] - s[2 * i0]) * f);
            out[2 * i + 1] += vol * (s[2 * i0 + 1] + (s[2 * i1 + 1] - s[2 * i0 + 1]) * f);
            pos += rate;
            ++i;
        }
        v.lastAdvance = rate * i;
        v.pos = pos;
        if (!v.started && onVoiceStart_)
            onVoiceStart_({v.params.get(), v.clip.get(), framesMixed_, v.oneShot, v.loop});
        v.started = true;
        if (ended) v.clip = nullptr;
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.clip; });
    limit(out, frames);
    lastBlock_ = {framesMixed_, frames, nextAskedAt_};
    nextAskedAt_ = std::numeric_limits<double>::quiet_NaN();
    if (onBlock_) onBlock_(lastBlock_);
    framesMixed_ += frames;
}

// A peak limiter on both channels together: the gain drops at once to what keeps the frame under
// the ceiling, and climbs back to 1 over the release time, so a sum of many loud voices is never
// clipped and a quiet passage is never changed.
void Mixer::limit(float* out, int frames) {
    static const float release = float(std::exp(-1.0 / (kLimiterReleaseSeconds * kAudioRate)));
    float g = limiterGain_;
    if (g == 1) {
        // Most blocks are quiet enough to pass as they are: one look at every sample settles it.
        bool over = false;
        for (int j = 0; j < 2 * frames; ++j) over |= std::fabs(out[j]) > kLimiterCeiling;
        if (!over) return;
    }
    for (int i = 0; i < frames; ++i) {
        float& l = out[2 * i];
        float& r = out[2 * i + 1];
        const float peak = std::max(std::fabs(l), std::fabs(r));
        // Back towards 1; within a thousandth (far below hearing) it is exactly 1, so a voice alone
        // is soon left bit for bit again.
        if (g < 1) g = 1 - (1 - g) * release;
        if (g > 0.999f) g = 1;
        if (peak * g > kLimiterCeiling) g = kLimiterCeiling / peak;
        if (g < 1) {
            l *= g;
            r *= g;
        }
    }
    limiterGain_ = g;
}

// ---- source ---------------------------------------------------------------------------------

AudioSource::AudioSource() : params_(std::make_shared<SourceParams>()) {}
AudioSource::AudioSource(const AudioSource& o)
    : ComponentOf<AudioSource>(o),
      clip(o.clip),
      loop(o.loop),
      playOnAwake(o.playOnAwake),
      params_(std::make_shared<SourceParams>(*o.params_)) {}

void AudioSource::awake() {
    if (playOnAwake) play();
}

// Play after pause carries on where the clip stood; otherwise it starts the clip afresh.
void AudioSource::play() {
    Mixer& m = Engine::current().mixer();
    if (params_->paused && m.playing(main_)) {
        params_->paused = false;
        return;
    }
    m.stop(main_);
    params_->paused = false;
    main_ = m.play(clip, params_, loop, 1, false);
    readInFrame_ = 0;
}

void AudioSource::playOneShot(ClipPtr c, float volumeScale) {
    params_->paused = false;
    Engine::current().mixer().play(std::move(c), params_, false, volumeScale, true);
}

void AudioSource::pause() { params_->paused = true; }
void AudioSource::unPause() { params_->paused = false; }
void AudioSource::stop() {
    Engine::current().mixer().stopAll(params_.get());
    params_->paused = false;
    readInFrame_ = 0;
}

bool AudioSource::isPlaying() const { return Engine::current().mixer().anyPlaying(params_.get()); }

float AudioSource::time() const { return float(Engine::current().mixer().position(main_) / kAudioRate); }

double AudioSource::playedSeconds() const {
    Engine& e = Engine::current();
    const std::uint64_t frame = e.frameSerial();
    if (frame == 0) return devicePlayedSeconds();
    if (readInFrame_ != frame) {
        const double device = devicePlayedSeconds();
        PlayedClockKeeper* keeper = e.mixer().clockKeeper();
        reading_ = keeper ? keeper->reading({this, main_.value, device}) : device;
        readInFrame_ = frame;
    }
    return reading_;
}

double AudioSource::devicePlayedSeconds() const {
    if (main_.value == 0) return 0;
    // One question to the mixer: the voice may end on the device's thread between two.
    if (const auto heard = Engine::current().mixer().heardPosition(main_)) return *heard / kAudioRate;
    return clip ? double(clip->frames()) / kAudioRate : 0;
}

double AudioSource::playedSecondsAfter(double later) const {
    const double at = playedSeconds() + Engine::current().mixer().framesAhead(main_, later) / kAudioRate;
    const double length = clip ? double(clip->frames()) / kAudioRate : 0;
    if (length <= 0) return at;
    return loop ? at - std::floor(at / length) * length : std::clamp(at, 0.0, length);
}

void AudioSource::onDisable() { stop(); }

}  // namespace tf
