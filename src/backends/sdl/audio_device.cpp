#define SDL_MAIN_HANDLED
#include "backends/sdl/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/log.h"

namespace tf::sdl {

AudioDevice::AudioDevice(int rate, int bufferFrames) {
    if (open(nullptr, rate, bufferFrames)) return;
    Log::info(std::string("audio: no sound device (") + SDL_GetError() + "), playing silently");
    open("dummy", rate, bufferFrames);
}

AudioDevice::~AudioDevice() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDevice::open(const char* driver, int rate, int bufferFrames) {
    if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!started) return false;

    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(std::clamp(bufferFrames, 16, 8192));
    want.callback = &AudioDevice::fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts if the hardware differs, so the mixer always sees
    // exactly the rate, format and buffer size it asked for.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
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
    return true;
}

bool AudioDevice::closeWithin(double seconds) {
    if (!device_) return true;
    stop();
    struct Closing {
        std::mutex mutex;
        std::condition_variable done;
        bool closed = false;
    };
    auto closing = std::make_shared<Closing>();
    std::thread([closing, device = device_] {
        SDL_CloseAudioDevice(device);
        std::lock_guard lock(closing->mutex);
        closing->closed = true;
        closing->done.notify_all();
    }).detach();
    device_ = 0;
    std::unique_lock lock(closing->mutex);
    if (!closing->done.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return closing->closed; }))
        return false;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return true;
}

void AudioDevice::start(AudioSink& sink) {
    if (!device_) return;
    SDL_LockAudioDevice(device_);
    sink_ = &sink;
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
}

void AudioDevice::stop() {
    if (!device_) return;
    // Pausing waits for a running callback, so the sink may be dropped right after.
    SDL_PauseAudioDevice(device_, 1);
    SDL_LockAudioDevice(device_);
    sink_ = nullptr;
    SDL_UnlockAudioDevice(device_);
}

void AudioDevice::fill(void* self, std::uint8_t* stream, int bytes) {
    std::memset(stream, 0, std::size_t(bytes));
    auto* device = static_cast<AudioDevice*>(self);
    if (device->sink_) device->sink_->mix(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
}

}  // namespace tf::sdl
