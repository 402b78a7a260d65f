#pragma once
// Screen fitting: stretch an object so it spans the same share of the screen width on any screen
// shape, and size a mask to the sprite it covers.
#include <vector>

#include "platform/core/object.h"
#include "platform/ui/image.h"

namespace tf {

class SpriteRenderer;

// The horizontal scale that makes an object `designHalfWidth` world units wide at half width fit
// the screen: S × w / h / designHalfWidth, in single precision.
float screenWidthScale(float orthographicSize, int screenWidth, int screenHeight, float designHalfWidth);

// Both fit again whenever the screen changes shape.
class SetSize : public ComponentOf<SetSize> {
public:
    void awake() override;
    void onScreenResized() override { awake(); }
};

class SetBackgroundSize : public ComponentOf<SetBackgroundSize> {
public:
    SpriteRenderer* mainBG = nullptr;
    std::vector<SpritePtr> backgroundSprite;  // by instrument

    void awake() override;
    void onEnable() override;
    void onScreenResized() override;
    void remap(const CloneMap& m) override { m(mainBG); }
};

class SetSpriteMask : public ComponentOf<SetSpriteMask> {
public:
    Transform* mainParentTransform = nullptr;
    Transform* parentTransform = nullptr;
    SpriteRenderer* parentSprite = nullptr;

    void start() override;
    void remap(const CloneMap& m) override {
        m(mainParentTransform);
        m(parentTransform);
        m(parentSprite);
    }
};

}  // namespace tf
