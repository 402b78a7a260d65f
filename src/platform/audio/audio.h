#pragma once
// Audio: sources on objects play clips through one mixer. Each source has its own volume and
// playback rate; a negative rate plays backwards, from the end of the clip.
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/played_clock.h"
#include "platform/core/backend.h"
#include "platform/core/object.h"

namespace tf {

// The two buses a player sets the volume of: the music (songs, previews, melody notes and
// instruments) and the effects (interface sounds, hit and miss sounds).
enum class AudioBus { Music, Effects };

// What a voice reads from its source while it plays; shared so a voice never outlives it.
// Written by the game's thread, read by the audio device's, hence atomic.
struct SourceParams {
    std::atomic<float> volume{1};
    std::atomic<float> pitch{1};
    std::atomic<bool> paused{false};
    bool ignoresHold = false;  // plays on while the mixer holds the scene's sounds
    std::atomic<AudioBus> bus{AudioBus::Effects};
    SourceParams() = default;
    SourceParams(const SourceParams& o)
        : volume(o.volume.load()),
          pitch(o.pitch.load()),
          paused(o.paused.load()),
          ignoresHold(o.ignoresHold),
          bus(o.bus.load()) {}
};

class Mixer : public AudioSink {
public:
    static constexpr int kBlockFrames = 256;
    // The master bus limits the sum of the voices to this peak, a little under full scale. Every
    // rendered sound peaks lower (at -1 dBFS), so a single voice at full volume passes untouched;
    // only a sum that would go past the ceiling is turned down, at once, and recovers smoothly.
    static constexpr float kLimiterCeiling = 0.95f;
    static constexpr double kLimiterReleaseSeconds = 0.08;

    struct VoiceId {
        std::uint64_t value = 0;
    };
    // Starts a voice; `oneShot` voices scale the source's volume and end with their clip.
    VoiceId play(ClipPtr clip, std::shared_ptr<SourceParams> params, bool loop, float volumeScale,
                 bool oneShot);
    void stop(VoiceId v);
    void stopAll(const SourceParams* params);  // every voice of a source
    bool playing(VoiceId v) const;
    bool anyPlaying(const SourceParams* params) const;
    double position(VoiceId v) const;  // in clip frames
    // Puts a playing voice at `pos` clip frames (a clock handed back after a replay was watched).
    void seek(VoiceId v, double pos);

    // Who hears the game's readings of played positions (see played_clock.h); null for none. Set
    // and read on the game's thread only.
    void setClockKeeper(PlayedClockKeeper* k) { keeper_ = k; }
    PlayedClockKeeper* clockKeeper() const { return keeper_; }
    // Where the listener is in the voice, in clip frames; nothing once it has ended. The mixer runs
    // a block ahead of a device that plays in real time: the block handed over last is heard over
    // its own length from when the device asked for it, so the part of it not played yet is taken
    // off what was handed over. Without such a device (the headless runner) the two are the same.
    std::optional<double> heardPosition(VoiceId v) const;
    // The clip frames the voice moves on in `seconds` from now, going on as it went in the last
    // block: 0 while it stands (paused, held, not mixed yet).
    double framesAhead(VoiceId v, double seconds) const;

    // Mixes the next `frames` frames. Called by the audio device, or by the headless runner.
    void mix(float* out, int frames) override;
    void blockAskedAt(double steadySeconds) override;

    // For measurements: hears each voice as it first sounds, on the thread that mixes, with the
    // mixer locked (so it must not call back into the mixer). `frame` counts from the first
    // frame ever mixed; the voice's first sample is there.
    struct VoiceStart {
        const SourceParams* source;
        const AudioClip* clip;
        long long frame;
        bool oneShot;
        bool loop;
    };
    void setVoiceStartListener(std::function<void(const VoiceStart&)> listener) {
        std::lock_guard lock(mutex_);
        onVoiceStart_ = std::move(listener);
    }
    long long framesMixed() const { return framesMixed_; }
    // For measurements: hears each block as it is mixed, on the thread that mixes, with the mixer
    // locked. `askedAt` is when a device in real time asked for it (steady clock seconds), NaN when
    // the headless runner mixed it.
    struct Block {
        long long firstFrame;  // counted as VoiceStart::frame is
        int frames;
        double askedAt;
    };
    void setBlockListener(std::function<void(const Block&)> listener) {
        std::lock_guard lock(mutex_);
        onBlock_ = std::move(listener);
    }
    int voiceCount() const;
    // Holds every voice where it stands (a full-screen advert is up) but those of sources that
    // ignore the hold; releasing lets them all go on.
    void setHeld(bool held) { held_ = held; }
    bool held() const { return held_; }
    // The player's volumes, 0..1: the master gain scales both buses. A change is heard from the
    // next block mixed.
    void setMasterGain(float g) { masterGain_ = g; }
    void setBusGain(AudioBus bus, float g) { busGain_[int(bus)] = g; }
    float masterGain() const { return masterGain_; }
    float busGain(AudioBus bus) const { return busGain_[int(bus)]; }

private:
    struct Voice {
        std::uint64_t id;
        ClipPtr clip;
        std::shared_ptr<SourceParams> params;
        double pos;
        bool loop;
        float scale;
        bool oneShot;
        bool started;
        double lastAdvance = 0;  // clip frames the last block moved it on by
    };
    void limit(float* out, int frames);

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    float limiterGain_ = 1;  // the master bus's gain: 1 but while a loud sum is turned down
    std::uint64_t nextId_ = 1;
    long long framesMixed_ = 0;
    std::function<void(const VoiceStart&)> onVoiceStart_;
    std::function<void(const Block&)> onBlock_;
    double nextAskedAt_ = std::numeric_limits<double>::quiet_NaN();  // for the block about to be mixed
    Block lastBlock_{0, 0, std::numeric_limits<double>::quiet_NaN()};
    std::atomic<bool> held_{false};
    std::atomic<float> masterGain_{1};
    std::atomic<float> busGain_[2] = {1, 1};
    PlayedClockKeeper* keeper_ = nullptr;
};

class AudioSource : public ComponentOf<AudioSource> {
public:
    AudioSource();
    AudioSource(const AudioSource& o);

    ClipPtr clip;
    bool loop = false;
    bool playOnAwake = false;

    float volume() const { return params_->volume; }
    void setVolume(float v) { params_->volume = v; }
    float pitch() const { return params_->pitch; }
    void setPitch(float p) { params_->pitch = p; }
    AudioBus bus() const { return params_->bus; }
    void setBus(AudioBus b) { params_->bus = b; }

    void play();
    void playOneShot(ClipPtr clip, float volumeScale = 1);
    void pause();
    void unPause();
    void stop();
    bool isPlaying() const;
    float time() const;  // seconds into the clip of the main voice
    // The same to the sample, as a clock: the frames of the main voice the device has played (see
    // Mixer::heardPosition), in seconds; the clip's length once that voice has played to its end;
    // 0 before it starts. Paused, it stands still. Within a frame every read agrees (see
    // played_clock.h).
    double playedSeconds() const;
    // The same as it will stand `later` seconds from now, going on as it goes (see
    // Mixer::framesAhead), within the clip.
    double playedSecondsAfter(double later) const;

    void awake() override;
    void onDisable() override;

private:
    double devicePlayedSeconds() const;

    std::shared_ptr<SourceParams> params_;
    Mixer::VoiceId main_;
    // This frame's reading of the played clock: the frame it was taken in (0 for none), and what it was.
    mutable std::uint64_t readInFrame_ = 0;
    mutable double reading_ = 0;
};

}  // namespace tf
