#define SDL_MAIN_HANDLED
#include "backends/sdl/audio_device.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/log.h"

namespace tf::sdl {

// Devices alive in this process: the driver is SDL's one for all, so only a device alone may
// switch it to the dummy one.
static std::atomic<int> devicesAlive{0};
// Held while SDL's audio driver starts, opens a device, switches or stops, so that a second device
// made while the first is still opening waits for it.
static std::mutex driverLock;

struct AudioDevice::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool opening = true;
    bool closed = false;
    SDL_AudioDeviceID device = 0;
    AudioSink* wanted = nullptr;  // what start() asked for; played once the device is open
    AudioSink* sink = nullptr;    // what the callback mixes into, under SDL's lock of the device

    // With `mutex` held.
    void play() {
        SDL_LockAudioDevice(device);
        sink = wanted;
        SDL_UnlockAudioDevice(device);
        SDL_PauseAudioDevice(device, 0);
    }
};

namespace {

// ALSA writes every step of a failed open to stderr ("ALSA lib pcm.c:... Unknown PCM default"), eight
// lines on a machine with no sound card; the player reads one line of the game's own instead, and
// ALSA's go to the developers' log. SDL loads the same libasound, so the handler covers its calls.
void alsaToTheLog(const char* file, int line, const char* function, int err, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Log::debug(std::string("alsa: ") + (file ? file : "?") + ":" + std::to_string(line) + " (" +
               (function ? function : "?") + ") " + text +
               (err ? std::string(": ") + snd_strerror(err) : ""));
}

void sayNoSoundDevice(const std::string& why) {
    Log::notice("No sound device (" + why + "): the game plays without sound.");
}

bool startAudio(const char* driver) {
    if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    return started;
}

}  // namespace

void AudioDevice::fill(void* state, std::uint8_t* stream, int bytes) {
    std::memset(stream, 0, std::size_t(bytes));
    auto* s = static_cast<State*>(state);
    if (!s->sink) return;
    // SDL asks for the next block as the device is ready to play it: from now on it is heard.
    using namespace std::chrono;
    s->sink->blockAskedAt(duration<double>(steady_clock::now().time_since_epoch()).count());
    s->sink->mix(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
}

std::uint32_t AudioDevice::openDevice(State& state, int rate, int bufferFrames) {
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(std::clamp(bufferFrames, 16, 8192));
    want.callback = &AudioDevice::fill;
    want.userdata = &state;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts if the hardware differs, so the mixer always sees
    // exactly the rate, format and buffer size it asked for.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) return 0;
    if (have.samples != want.samples || have.freq != want.freq || have.format != want.format ||
        have.channels != want.channels)
        Log::info("audio: asked for " + std::to_string(want.freq) + " Hz float stereo with " +
                  std::to_string(want.samples) + " frames a buffer; the device gave " +
                  std::to_string(have.freq) + " Hz, format " + std::to_string(have.format) + ", " +
                  std::to_string(have.channels) + " channels, " + std::to_string(have.samples) + " frames");
    char line[160];
    std::snprintf(line, sizeof line, "audio: %s, %d Hz, %d frames a buffer (%.1f ms)",
                  SDL_GetCurrentAudioDriver(), have.freq, int(have.samples),
                  have.samples * 1000.0 / std::max(have.freq, 1));
    Log::info(line);
    return device;
}

AudioDevice::AudioDevice(int rate, int bufferFrames) : state_(std::make_shared<State>()) {
    // The subsystem starts here, on the caller's thread: SDL counts its subsystems (and the
    // event queue that audio and video share) without a lock.
    {
        std::lock_guard driver(driverLock);
        static std::once_flag alsaQuiet;
        std::call_once(alsaQuiet, [] { snd_lib_error_set_handler(&alsaToTheLog); });
        const bool system = startAudio(nullptr);
        const std::string why = system ? "" : SDL_GetError();
        started_ = system || startAudio("dummy");
        if (!system && started_) sayNoSoundDevice(why);
    }
    ++devicesAlive;
    if (!started_) {
        sayNoSoundDevice(SDL_GetError());
        state_->opening = false;
        return;
    }
    opener_ = std::thread([state = state_, rate, bufferFrames] {
        std::unique_lock driver(driverLock);
        SDL_AudioDeviceID device = openDevice(*state, rate, bufferFrames);
        if (!device) {
            sayNoSoundDevice(SDL_GetError());
            // A driver switch without stopping the subsystem, which is counted on the window's
            // thread; SDL_AudioInit stops the driver that failed first.
            const char* current = SDL_GetCurrentAudioDriver();
            if (devicesAlive == 1 && !(current && std::strcmp(current, "dummy") == 0) &&
                SDL_AudioInit("dummy") == 0)
                device = openDevice(*state, rate, bufferFrames);
        }
        driver.unlock();
        std::lock_guard lock(state->mutex);
        state->device = device;
        state->opening = false;
        if (device && state->wanted) state->play();
        state->changed.notify_all();
        // SDL keeps this thread's error message in storage of its own, freed only for its own threads.
        SDL_TLSCleanup();
    });
}

AudioDevice::~AudioDevice() {
    --devicesAlive;
    if (closing_) return;  // closeWithin saw to it, or left it to its own thread
    stop();
    if (opener_.joinable()) opener_.join();
    if (state_->device) SDL_CloseAudioDevice(state_->device);
    state_->device = 0;
    std::lock_guard driver(driverLock);
    if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDevice::waitUntilOpen(double seconds) {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return !state_->opening; });
    return !state_->opening && state_->device != 0;
}

bool AudioDevice::closeWithin(double seconds) {
    if (closing_) return true;
    closing_ = true;
    if (!started_) return true;
    stop();
    std::thread([state = state_, opener = std::move(opener_)]() mutable {
        if (opener.joinable()) opener.join();
        SDL_AudioDeviceID device = 0;
        {
            std::lock_guard lock(state->mutex);
            std::swap(device, state->device);
        }
        if (device) SDL_CloseAudioDevice(device);
        SDL_TLSCleanup();
        std::lock_guard lock(state->mutex);
        state->closed = true;
        state->changed.notify_all();
    }).detach();
    std::unique_lock lock(state_->mutex);
    if (!state_->changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                  [&] { return state_->closed; }))
        return false;
    lock.unlock();
    std::lock_guard driver(driverLock);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    started_ = false;
    return true;
}

void AudioDevice::start(AudioSink& sink) {
    std::lock_guard lock(state_->mutex);
    state_->wanted = &sink;
    if (state_->device) state_->play();
}

void AudioDevice::stop() {
    std::lock_guard lock(state_->mutex);
    state_->wanted = nullptr;
    if (!state_->device) return;  // still opening: it stays paused
    // Pausing waits for a running callback, so the sink may be dropped right after.
    SDL_PauseAudioDevice(state_->device, 1);
    SDL_LockAudioDevice(state_->device);
    state_->sink = nullptr;
    SDL_UnlockAudioDevice(state_->device);
}

}  // namespace tf::sdl
