#pragma once
// The fall of a melody note tile.
#include "platform/object.h"

namespace tf {

class MoveControl : public ComponentOf<MoveControl> {
public:
    inline static float speed = 0;  // 0 means never set
};

}  // namespace tf
