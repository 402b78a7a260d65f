/*
 * Fits window rectangles to display areas by integer arithmetic and converts them to and from
 * text, keeping no state. Parsing checks only the form and a size of at least 1. A parsed place
 * can therefore lie off every display until keepOnDisplays fits it.
 */
#include "backends/sdl/window_place.h"

#include <algorithm>
#include <sstream>

namespace tf::sdl {

WindowPlace firstWindowPlace(const WindowPlace& usable) {
    // Height first: a portrait game wants all the height it can have, and width follows at 9:16.
    int h = std::min(usable.h, usable.w * 16 / 9);
    // A usable area of 1920 by 1040 gives h = 1040 and w = 585.
    int w = h * 9 / 16;
    w = std::max(1, w);
    h = std::max(1, h);
    return {usable.x + (usable.w - w) / 2, usable.y + (usable.h - h) / 2, w, h};
}

namespace {
long long overlap(const WindowPlace& a, const WindowPlace& b) {
    const long long w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const long long h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}
}  // namespace

WindowPlace keepOnDisplays(WindowPlace place, const std::vector<WindowPlace>& usableAreas,
                           const WindowFrame& frame) {
    if (usableAreas.empty()) return place;
    const WindowPlace* best = &usableAreas.front();
    for (const WindowPlace& area : usableAreas)
        if (overlap(place, area) > overlap(place, *best)) best = &area;
    // The window's inside must leave room for its frame on the display.
    const WindowPlace d{best->x + frame.left, best->y + frame.top,
                        std::max(1, best->w - frame.left - frame.right),
                        std::max(1, best->h - frame.top - frame.bottom)};
    // The minimum is capped at d.w because std::clamp needs its low bound no greater than its high
    // one.
    place.w = std::clamp(place.w, std::min(kSmallestWidth, d.w), d.w);
    place.h = std::clamp(place.h, std::min(kSmallestHeight, d.h), d.h);
    // The size is settled first, so the upper bound here cannot fall below d.x.
    place.x = std::clamp(place.x, d.x, d.x + d.w - place.w);
    place.y = std::clamp(place.y, d.y, d.y + d.h - place.h);
    return place;
}

std::optional<WindowPlace> parseWindowPlace(std::string_view text) {
    std::istringstream in{std::string(text)};
    WindowPlace p;
    std::string extra;
    // Reading `extra` must fail: "1 2 300 400 5" is refused, while trailing spaces pass.
    if (!(in >> p.x >> p.y >> p.w >> p.h) || (in >> extra) || p.w < 1 || p.h < 1) return std::nullopt;
    return p;
}

std::string formatWindowPlace(const WindowPlace& p) {
    return std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.w) + " " +
           std::to_string(p.h);
}

}  // namespace tf::sdl
