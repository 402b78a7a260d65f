#pragma once
// Tests that push window and key events share the virtual display with other test processes,
// whose windows take the focus now and then; the real focus and key events that follow would mix
// with the pushed ones. While one of these lives, only events pushed through push() reach the
// queue (of those kinds; pictures, quits and the rest pass as usual). SDL forgets the filter when
// its last window goes: install() once the window is open.
#include <SDL.h>

namespace tf::test {

class OnlyPushedWindowEvents {
public:
    OnlyPushedWindowEvents() = default;
    void install() { SDL_SetEventFilter(&filter, nullptr); }
    ~OnlyPushedWindowEvents() { SDL_SetEventFilter(nullptr, nullptr); }
    OnlyPushedWindowEvents(const OnlyPushedWindowEvents&) = delete;
    OnlyPushedWindowEvents& operator=(const OnlyPushedWindowEvents&) = delete;

    static void push(SDL_Event e) {
        pushing() = true;
        SDL_PushEvent(&e);
        pushing() = false;
    }

private:
    static bool& pushing() {
        static bool on = false;
        return on;
    }
    static int SDLCALL filter(void*, SDL_Event* e) {
        const bool shared = e->type == SDL_WINDOWEVENT || e->type == SDL_KEYDOWN || e->type == SDL_KEYUP ||
                            e->type == SDL_MOUSEWHEEL || e->type == SDL_TEXTINPUT;
        return !shared || pushing();
    }
};

}  // namespace tf::test
