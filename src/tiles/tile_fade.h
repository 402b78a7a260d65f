#pragma once
// The fade that hit tiles share: 60 frames from the current colour to clear white.
#include "platform/core/math.h"

namespace tf {

inline constexpr int kTileFadeFrames = 60;
inline constexpr Color kTileFadeTarget{1, 1, 1, 0};

// The colour of fade frame `i`: a blend from the colour the previous frame left, so the fade
// starts slowly and lands exactly on the target at the last frame.
inline Color tileFadeStep(Color current, int i) {
    return lerp(current, kTileFadeTarget, float(i) / float(kTileFadeFrames - 1));
}

}  // namespace tf
