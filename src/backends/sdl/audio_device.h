#pragma once
// The SDL audio device: float stereo with a small fixed buffer, filled by the engine's mixer
// from SDL's audio thread.
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/core/backend.h"

namespace tf::sdl {

class AudioDevice {
public:
    // Starts SDL's audio on this thread, then opens the device, paused, on a thread of its own:
    // a sound server may take a while to answer, and with no sound card SDL's ALSA driver takes
    // 100 ms to give up, time in which the window can open and show its first frame. Without a
    // sound card it opens SDL's silent dummy device, so the mixer still runs at the real rate and
    // clips still finish on time. Call on the thread that starts SDL's video, before it does:
    // SDL's subsystems are started one thread at a time.
    AudioDevice(int rate, int bufferFrames);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The sink is mixed into from the moment the device is open (at once if it is).
    void start(AudioSink& sink);
    void stop();  // once it returns, the mixer is not running and will not be called
    // Waits at most `seconds` for the opening to end; true when a device is open.
    bool waitUntilOpen(double seconds);
    // Closes the device, waiting at most `seconds` for it (and for its opening). Some sound
    // servers play out what they hold before a stream closes, which can take seconds; past the
    // limit the closing goes on by itself and false says so: the process may then end without
    // waiting for it.
    bool closeWithin(double seconds);

private:
    struct State;
    static std::uint32_t openDevice(State& state, int rate, int bufferFrames);
    static void fill(void* state, std::uint8_t* stream, int bytes);

    std::shared_ptr<State> state_;  // shared with the opening and closing threads
    std::thread opener_;
    bool started_ = false;  // SDL's audio subsystem, started here
    bool closing_ = false;  // closeWithin took over
};

}  // namespace tf::sdl
