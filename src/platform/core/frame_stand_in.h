#pragma once
// Something that plays in the player's place for a while (a replay watched inside the game). While
// the engine has one, each frame the loop asks for goes to it instead, with the player's time and
// input; it runs the engine's own frames (Engine::frame) as it sees fit, and says when it is done.
#include <vector>

#include "platform/core/backend.h"

namespace tf {

class Engine;

class FrameStandIn {
public:
    virtual ~FrameStandIn() = default;
    // `realSeconds` of the player's time went by, with this input; the frames due in it are run here.
    virtual void play(Engine& engine, double realSeconds, const std::vector<PointerInput>& pointers,
                      const KeyInput& keys) = 0;
    // Dropped by the engine after the play() that made this true.
    virtual bool finished() const = 0;
};

}  // namespace tf
