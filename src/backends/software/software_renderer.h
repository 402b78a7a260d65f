#pragma once
// Paints a draw list into a picture on the CPU: headless screenshots, tests and the software
// rendering benchmark. Straight-alpha "over" blending, additive glow, tint, clip and rotation;
// the backdrop layers are composed once per look and then copied.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "backends/software/frame_damage.h"
#include "backends/software/widened_pictures.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"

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
    void setSampling(Sampling sampling) {
        if (sampling != sampling_) damage_.forget();
        sampling_ = sampling;
    }

private:
    struct Premultiplied {
        std::uint64_t version = 0;
        std::uint64_t lastFrame = 0;
        std::vector<std::uint32_t> pixels;
        // The picture halved, and halved again...: what a quad shrunk to less than half reads.
        struct Half {
            int width = 0, height = 0;
            std::vector<std::uint32_t> pixels;
        };
        std::vector<Half> halves;
    };
    const std::uint32_t* premultiplied(const Image& image);
    // The premultiplied picture halved `times` times, with its size.
    const std::uint32_t* halved(const Image& image, int times, int& width, int& height);
    void forgetUnusedPictures();
    // A picture drawn at the same place and size frame after frame (a HUD chip, an icon) is
    // resampled once and then copied pixel for pixel; what moves is resampled every frame.
    struct ResampleKey {
        std::uint64_t id = 0, version = 0;
        float sx = 0, sy = 0, sw = 0, sh = 0;  // texels read
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // target pixels covered
        float scale = 0;
        bool operator==(const ResampleKey&) const = default;
    };
    struct ResampleKeyHash {
        std::size_t operator()(const ResampleKey& k) const;
    };
    struct Resampled {
        std::uint64_t lastFrame = 0;
        int left = 0, top = 0;  // target pixel of the picture's first pixel
        ImagePtr picture;       // null until the quad is seen a second time
    };
    const Resampled* resampled(const ResampleKey& key, int left, int top, int right, int bottom,
                               const void* texels, double u0, double du, double v0, double dv,
                               bool mayResample);
    // Draws the quad's pixels that lie within `limit`.
    void drawQuad(const DrawQuad& quad, Image& target, bool opaqueTarget, const PixelRect& limit);
    PixelRect footprint(const DrawQuad& quad) const;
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
    std::unordered_map<ResampleKey, Resampled, ResampleKeyHash> resampled_;
    std::size_t resampledPixels_ = 0;
    WidenedPictures widened_;
    // A frame paints only what changed since the last one.
    FrameDamage damage_;
    std::uint64_t paintedGround_ = 0;  // the backdrop or clear colour the target holds frames over
    std::vector<QuadMark> marks_;
    std::vector<PixelRect> damaged_;
};

}  // namespace tf
