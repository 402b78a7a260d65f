#pragma once
// A control whose press counts as a miss. The song game puts it on the empty play field, so a
// touch that lands beside every tile costs a life.
#include "platform/core/object.h"

namespace tf {

class LoseGameController : public ComponentOf<LoseGameController> {
public:
    void OnClickButtonClick();

    unsigned pointerEvents() const override { return kPointerDown; }
    void onPointerDown(const PointerEvent&) override { OnClickButtonClick(); }
};

}  // namespace tf
