#pragma once
// The keyboard and the window as the game sees them in the frame being run, and fingers that the
// game puts down itself (a key that plays a column). Such a finger goes through the same pointer
// path as a touch: it is hit-tested where it is put, goes down, enters and leaves what comes under
// it while it rests there, and goes up when it is lifted.
#include <string_view>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/math.h"

namespace tf {

class BoxCollider;

struct Keyboard {
    // Keys that went down or up this frame, in order, repeats included. None while a full-screen
    // advert is up: it takes the keys as it takes the touches.
    static const std::vector<KeyEvent>& events();
    // `name` went down this frame, a repeat aside. Names are compared without regard to case.
    static bool pressed(std::string_view name);
    // The window lost focus or was minimised this frame.
    static bool windowLeft();
    static bool sameKey(std::string_view a, std::string_view b);
};

struct Fingers {
    // Far above the ids of real touches and of the mouse.
    static constexpr int kFirstId = 1 << 20;
    // Handled at once: the finger goes down at a world point and stays there until it is lifted.
    static void down(int id, Vec2 world);
    static void up(int id);
    static bool isDown(int id);
    // The box colliders that a finger can hit and that meet the world rectangle `area`.
    static std::vector<BoxCollider*> targetsIn(Rect area);
};

}  // namespace tf
