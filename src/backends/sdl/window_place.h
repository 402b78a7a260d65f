#pragma once
// Where the desktop window opens: the first time as large as a 9:16 window can be on the display's
// usable area, later where the player left it, kept on a display that exists now.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tf::sdl {

// A rectangle in the desktop's screen coordinates (the window's inside, without its frame).
struct WindowPlace {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const WindowPlace&) const = default;
};

// The frame the window manager puts around the window, in pixels on each side (0 where none).
struct WindowFrame {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const WindowFrame&) const = default;
};

// The smallest window the game keeps: a place remembered smaller than this is grown to it.
inline constexpr int kSmallestWidth = 180, kSmallestHeight = 320;

// The largest 9:16 window inside `usable` (never taller, never wider), centred on it.
WindowPlace firstWindowPlace(const WindowPlace& usable);

// A remembered place as it may be used today: on the display it overlaps most (the first display
// when it overlaps none), no larger than that display's usable area, and wholly inside it with
// the window manager's `frame` around it.
WindowPlace keepOnDisplays(WindowPlace place, const std::vector<WindowPlace>& usableAreas,
                           const WindowFrame& frame = {});

// "X Y W H", as the store keeps it; nullopt for anything else (or a size under 1).
std::optional<WindowPlace> parseWindowPlace(std::string_view text);
std::string formatWindowPlace(const WindowPlace& place);

}  // namespace tf::sdl
