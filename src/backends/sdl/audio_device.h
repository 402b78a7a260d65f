#pragma once
// The SDL audio device: float stereo with a small fixed buffer, filled by the engine's mixer
// from SDL's audio thread.
#include <cstdint>

#include "platform/backend.h"

namespace tf::sdl {

class AudioDevice {
public:
    // Opens the device paused. Without a sound card it opens SDL's silent dummy device, so
    // the mixer still runs at the real rate and clips still finish on time.
    AudioDevice(int rate, int bufferFrames);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    void start(AudioSink& sink);
    void stop();  // once it returns, the mixer is not running and will not be called
    // Closes the device, waiting at most `seconds` for it. Some sound servers play out what they
    // hold before a stream closes, which can take seconds; past the limit the closing goes on by
    // itself and false says so: the process may then end without waiting for it.
    bool closeWithin(double seconds);

private:
    bool open(const char* driver, int rate, int bufferFrames);
    static void fill(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t device_ = 0;
    AudioSink* sink_ = nullptr;
};

}  // namespace tf::sdl
