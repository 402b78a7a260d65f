#pragma once
// The frame an X11 window manager has put around a window, read from the window's
// _NET_FRAME_EXTENTS as the manager writes it. SDL reads it only once, when the window is shown,
// and a manager that frames the window a moment later is missed.
#include <SDL.h>

#include <optional>

#include "backends/sdl/window_place.h"

namespace tf::sdl {

// nullopt when the window is not an X11 one or carries no frame extents (yet).
std::optional<WindowFrame> x11FrameExtents(SDL_Window* window);

// False where no frame will come: an X11 display with no window manager running. Elsewhere (or
// when it cannot tell) true.
bool frameMayCome(SDL_Window* window);

}  // namespace tf::sdl
