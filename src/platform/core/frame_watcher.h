#pragma once
// Something that sees what drives a run: each scene about to be built (before it draws a single
// random number), each frame's length and input (before the frame runs), and the scene the loader
// is about to leave, as its last frame left it (before the loader sets anything for the next one).
// The replay recorder is one; the engine calls it and never lets it change anything.
#include <vector>

#include "platform/core/backend.h"

namespace tf {

class Engine;

class FrameWatcher {
public:
    virtual ~FrameWatcher() = default;
    virtual void sceneLeaving(Engine& engine) = 0;
    virtual void sceneBuilding(Engine& engine, int buildIndex) = 0;
    virtual void frameInput(Engine& engine, double realDeltaSeconds,
                            const std::vector<PointerInput>& pointers, const KeyInput& keys) = 0;
};

}  // namespace tf
