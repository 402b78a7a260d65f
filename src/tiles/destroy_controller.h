#pragma once
// The miss zone below the play field: whatever enters it with its collider on is removed and
// costs a life.
#include "platform/core/object.h"

namespace tf {

class DestroyController : public ComponentOf<DestroyController> {
public:
    void onTriggerEnter(BoxCollider& other) override;
};

}  // namespace tf
