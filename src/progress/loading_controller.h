#pragma once
// The loading screen: every scene change goes through OpenScene.
#include "platform/core/object.h"

namespace tf {

class LoadingController : public ComponentOf<LoadingController> {
public:
    void OpenScene(int sceneNumber);

private:
    Routine LoadRoutine(int sceneNumber);
};

}  // namespace tf
