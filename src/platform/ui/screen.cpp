/*
 * Fits the game's area into the drawable surface, centred between bars when the shape is too wide
 * or too tall, and derives the logical canvas size from it.
 */
#include "platform/ui/screen.h"

#include <algorithm>
#include <cmath>

namespace tf {

ScreenLayout ScreenLayout::fit(int w, int h) {
    ScreenLayout s;
    // A minimised window reports no size; keep the last shape's proportions finite.
    if (w <= 0 || h <= 0) return s;
    s.drawableWidth = w;
    s.drawableHeight = h;
    s.viewWidth = w;
    s.viewHeight = h;
    const float aspect = float(w) / float(h);
    if (aspect > kWidestAspect) s.viewWidth = std::max(1, int(std::lround(float(h) * kWidestAspect)));
    if (aspect < kTallestAspect) s.viewHeight = std::max(1, int(std::lround(float(w) / kTallestAspect)));
    // Whole-pixel offsets keep the bar edges crisp.
    s.viewX = (w - s.viewWidth) / 2;
    s.viewY = (h - s.viewHeight) / 2;
    // Cross-multiplying compares the two shapes without dividing. The canvas never falls below the
    // design size: 540 x 960 on a 1080 x 2340 view keeps the width and grows to 1170 high.
    if (s.viewWidth * kDesignHeight >= s.viewHeight * kDesignWidth) {
        s.canvasHeight = kDesignHeight;
        s.canvasWidth = float(kDesignHeight) * float(s.viewWidth) / float(s.viewHeight);
    } else {
        s.canvasWidth = kDesignWidth;
        s.canvasHeight = float(kDesignWidth) * float(s.viewHeight) / float(s.viewWidth);
    }
    return s;
}

bool Screen::resize(int w, int h) {
    if (w <= 0 || h <= 0) return false;
    const ScreenLayout next = ScreenLayout::fit(w, h);
    // An unchanged layout leaves the change count alone.
    if (next == current_) return false;
    current_ = next;
    ++changes_;
    return true;
}

}  // namespace tf
