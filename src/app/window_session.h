#pragma once
// The game in its desktop window: where the window opens, the frame loop, the fullscreen keys
// (F11, Alt+Enter) and the window following the game's fullscreen wish, and a quick goodbye that
// keeps everything the player did.
#include <memory>
#include <string>

#include "app/frame_shown_delay.h"
#include "backends/sdl/sdl_backend.h"
#include "platform/core/engine.h"

namespace tf::app {

class WindowSession {
public:
    // The longest the goodbye waits for the sound device; past it the process may end without it.
    static constexpr double kAudioCloseSeconds = 0.15;

    WindowSession(std::unique_ptr<sdl::Window> window, std::unique_ptr<Engine> engine);
    ~WindowSession();

    // Puts the window where the player left it (on a display of today), fullscreen if they left it
    // so, starts the sound and shows the engine's last frame.
    void placeAndShow();
    // Gathers input and, when a frame is due, runs and shows it. False once the player closed the
    // window or the game asked to quit.
    bool frame();
    // Remembers the window's place, hides it, flushes the store to disk and ends the engine.
    // Returns false when the sound device was still closing (see kAudioCloseSeconds).
    bool close();

    Engine& engine() { return *engine_; }
    sdl::Window& window() { return *window_; }

private:
    void takeWindowKeys(const KeyInput& keys);
    void followFullscreenWish();

    std::unique_ptr<sdl::Window> window_;
    std::unique_ptr<Engine> engine_;
    std::vector<PointerInput> pointers_;
    KeyInput keys_;
    FrameShownDelay shownAfter_;
    double last_ = 0;
    bool altHeld_ = false;
    bool fullscreen_ = false;  // what the window was last told
    bool closed_ = false;
};

}  // namespace tf::app
