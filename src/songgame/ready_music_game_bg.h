#pragma once
// The song game's background picture, chosen by the music button.
#include <vector>

#include "platform/core/object.h"
#include "platform/ui/image.h"

namespace tf {

class SpriteRenderer;

class ReadyMusicGameBG : public ComponentOf<ReadyMusicGameBG> {
public:
    SpriteRenderer* mainBackground = nullptr;
    std::vector<SpritePtr> backgroundImages;  // by music button

    void onEnable() override;
    void remap(const CloneMap& m) override { m(mainBackground); }
};

}  // namespace tf
