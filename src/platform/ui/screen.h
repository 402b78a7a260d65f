#pragma once
// The screen: the window's drawable pixels, the part of them the game fills, and the canvas the
// game lays itself out on.
//
// The game is portrait and follows the window's shape from 9:21 (tall phones) to 3:4. A window
// outside those bounds shows the game at the nearest bound, centred, with the backdrop in the
// bars. The canvas is the design screen of 540 x 960 canvas pixels grown along the longer side
// until it has the game area's shape, so everything laid out for 540 x 960 still fits and
// anchors follow the real edges: 540 x 1170 on a 1080 x 2340 phone, 720 x 960 at 3:4.
namespace tf {

inline constexpr int kDesignWidth = 540;
inline constexpr int kDesignHeight = 960;
// The portrait bounds, width over height.
inline constexpr float kTallestAspect = 9.f / 21.f;
inline constexpr float kWidestAspect = 3.f / 4.f;

struct ScreenLayout {
    int drawableWidth = kDesignWidth, drawableHeight = kDesignHeight;  // the whole window, pixels
    // The game's area inside the drawable, whole pixels; the rest are letterbox bars.
    int viewX = 0, viewY = 0, viewWidth = kDesignWidth, viewHeight = kDesignHeight;
    float canvasWidth = kDesignWidth, canvasHeight = kDesignHeight;

    static ScreenLayout fit(int drawableWidth, int drawableHeight);
    // Drawable pixels per canvas pixel, the same both ways.
    float scale() const { return float(viewHeight) / canvasHeight; }
    bool letterboxed() const { return viewWidth != drawableWidth || viewHeight != drawableHeight; }
    bool operator==(const ScreenLayout&) const = default;
};

// The screen in pixels: the game's area of the window (the whole window within the portrait
// bounds). Backends tell it the drawable size; the engine tells the scene when it changes.
struct Screen {
    static int width() { return layout().viewWidth; }
    static int height() { return layout().viewHeight; }
    // Read for every sprite drawn, so kept inline.
    static const ScreenLayout& layout() { return current_; }
    // Returns whether the layout changed.
    static bool resize(int drawableWidth, int drawableHeight);
    // Bumped by every change, so the engine can tell a scene about it once.
    static unsigned generation() { return changes_; }

private:
    inline static ScreenLayout current_;
    inline static unsigned changes_ = 0;
};

// The canvas the game draws on, in canvas pixels (origin top left, y down).
inline float canvasWidth() { return Screen::layout().canvasWidth; }
inline float canvasHeight() { return Screen::layout().canvasHeight; }

}  // namespace tf
