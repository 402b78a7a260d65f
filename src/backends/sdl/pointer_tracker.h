#pragma once
// Turns raw finger and mouse events into the engine's pointers: each finger is its own pointer,
// and the mouse is one more pointer that exists only while its left button is held.
#include <cstdint>
#include <vector>

#include "backends/sdl/letterbox.h"
#include "platform/core/backend.h"

namespace tf::sdl {

class PointerTracker {
public:
    static constexpr int kMouseId = 0;  // fingers take the lowest free id from 1 up

    // Positions given to the calls below are in window coordinates, mapped through `box`.
    void setLetterbox(const Letterbox& box) { box_ = box; }

    void fingerDown(std::int64_t finger, Vec2 window, std::vector<PointerInput>& out);
    void fingerMove(std::int64_t finger, Vec2 window, std::vector<PointerInput>& out);
    void fingerUp(std::int64_t finger, Vec2 window, std::vector<PointerInput>& out);
    void mouseDown(Vec2 window, std::vector<PointerInput>& out);
    void mouseMove(Vec2 window, std::vector<PointerInput>& out);
    void mouseUp(Vec2 window, std::vector<PointerInput>& out);

    // Lifts every held pointer where it last was; used when the window loses focus, since the
    // matching releases may never arrive and a held long tile would stay held.
    void releaseAll(std::vector<PointerInput>& out);

private:
    struct Held {
        bool mouse;
        std::int64_t finger;
        int id;
        Vec2 pos;  // canvas pixels
    };
    Held* find(bool mouse, std::int64_t finger);
    int freeFingerId() const;
    void press(bool mouse, std::int64_t finger, Vec2 window, std::vector<PointerInput>& out);
    void move(bool mouse, std::int64_t finger, Vec2 window, std::vector<PointerInput>& out);
    void release(bool mouse, std::int64_t finger, Vec2 window, std::vector<PointerInput>& out);

    Letterbox box_;
    std::vector<Held> held_;
};

}  // namespace tf::sdl
