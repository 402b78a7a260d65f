#pragma once
// A melody note tile: touch, sound and release.
#include "platform/object.h"

namespace tf {

class OnClickCreateNote : public ComponentOf<OnClickCreateNote> {
public:
    inline static bool isLoseGameScene = false;
};

}  // namespace tf
