#pragma once
// Where the canvas sits in a window of any shape. Within the portrait bounds it fills the window;
// outside them it is centred with bars on the two spare sides. Painting and input both go through
// these functions so that a touch lands exactly on what is drawn under it.
#include "platform/core/math.h"

namespace tf {
struct ScreenLayout;
}

namespace tf::sdl {

struct Letterbox {
    float x = 0, y = 0;               // window position of the canvas' top-left corner
    float scale = 1;                  // window pixels per canvas pixel
    float width = 540, height = 960;  // the canvas, canvas pixels

    // The canvas of a window this size, and where it goes (platform/screen.h).
    static Letterbox fit(int windowWidth, int windowHeight);
    // The same canvas as `layout` (worked out in drawable pixels) in window coordinates, which
    // differ on high-DPI screens: touches land exactly where the pixels were painted.
    static Letterbox inWindow(const ScreenLayout& layout, int windowWidth, int windowHeight);
};

Vec2 canvasToWindow(const Letterbox& box, Vec2 canvas);
// Points in the bars are pulled onto the nearest canvas edge, so a finger that slides off the
// picture keeps a usable position.
Vec2 windowToCanvas(const Letterbox& box, Vec2 window);

}  // namespace tf::sdl
