#pragma once
// The fall of a melody note tile.
#include "platform/core/object.h"

namespace tf {

class Rigidbody2D;

class MoveControl : public ComponentOf<MoveControl> {
public:
    inline static float speed = 0;  // 0 means never set

    Rigidbody2D* rb = nullptr;

    // The velocity is set only here: a new speed reaches the tiles spawned after it.
    void onEnable() override;
    void remap(const CloneMap& m) override { m(rb); }
};

}  // namespace tf
