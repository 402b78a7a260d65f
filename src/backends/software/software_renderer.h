#pragma once
// Paints a draw list into a picture on the CPU: headless screenshots, tests and the software
// rendering benchmark. Straight-alpha "over" blending, additive glow, tint, clip and rotation;
// the backdrop layers are composed once per look and then copied.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/draw_list.h"
#include "platform/image.h"
#include "platform/screen.h"

namespace tf {

enum class Sampling {
    Bilinear,  // smooth when a sprite is drawn larger or smaller than its pixels
    Nearest,   // blocky but cheaper
};

class SoftwareRenderer final : public Renderer {
public:
    // The target is the canvas as it is now times `scale` (1 gives 540 x 960 on a 9:16 screen).
    explicit SoftwareRenderer(float scale = 1.f);
    // A target of `width` x `height` pixels, `scale` of them per canvas pixel.
    void setTarget(int width, int height, float scale);

    void render(const DrawList& list) override;

    // The last frame as a window of the layout's drawable size shows it: the frame in the game's
    // area, the scene's background dimmed in the bars. A new picture each call.
    ImagePtr letterboxed(const DrawList& list, const ScreenLayout& layout);

    // The picture of the last frame; the same image every frame, its version bumped per render.
    const ImagePtr& target() const { return target_; }
    float scale() const { return scale_; }
    void setSampling(Sampling sampling) { sampling_ = sampling; }

private:
    struct Premultiplied {
        std::uint64_t version = 0;
        std::uint64_t lastFrame = 0;
        std::vector<std::uint32_t> pixels;
    };
    const std::uint32_t* premultiplied(const Image& image);
    void forgetUnusedPictures();
    void drawQuad(const DrawQuad& quad, Image& target, bool opaqueTarget);
    const Image& backdropPicture(const DrawList& list);

    float scale_;
    Sampling sampling_ = Sampling::Bilinear;
    ImagePtr target_;
    std::uint64_t frame_ = 0;
    std::unordered_map<std::uint64_t, Premultiplied> premultipliedById_;
    struct Backdrop {
        std::uint64_t key = 0;
        std::uint64_t lastFrame = 0;
        ImagePtr picture;
    };
    std::vector<Backdrop> backdrops_;
};

}  // namespace tf
