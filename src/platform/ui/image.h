#pragma once
// Pictures: pixel images drawn in code, and sprites that cut a picture for drawing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace tf {

// An RGBA picture, 8 bits a channel, straight (not premultiplied) alpha, rows top to bottom.
// Every image has a process-wide id and a version that changes when its pixels change,
// so renderers can cache GPU textures.
class Image {
public:
    Image(int w, int h);
    int width() const { return w_; }
    int height() const { return h_; }
    std::uint64_t id() const { return id_; }
    std::uint64_t version() const { return version_; }
    std::uint32_t* pixels() { return px_.data(); }
    const std::uint32_t* pixels() const { return px_.data(); }
    std::uint32_t at(int x, int y) const { return px_[std::size_t(y) * w_ + x]; }
    void set(int x, int y, std::uint32_t rgba) { px_[std::size_t(y) * w_ + x] = rgba; }
    void touch() { ++version_; }  // call after changing pixels

    // Packs a colour as the image stores it: bytes R, G, B, A in memory order.
    static std::uint32_t pack(Color c);
    static Color unpack(std::uint32_t px);

private:
    int w_, h_;
    std::uint64_t id_;
    std::uint64_t version_ = 1;
    std::vector<std::uint32_t> px_;
};

using ImagePtr = std::shared_ptr<Image>;

// A sprite is a picture with its scale in the world: pixelsPerUnit pixels make one world unit.
// `border` (left, bottom, right, top, in pixels) marks a nine-slice frame for UI panels.
struct Sprite {
    ImagePtr image;
    float pixelsPerUnit = 100;
    std::string name;
    float border[4] = {0, 0, 0, 0};

    Vec2 worldSize() const {
        return image ? Vec2{image->width() / pixelsPerUnit, image->height() / pixelsPerUnit} : Vec2{};
    }
    bool sliced() const { return border[0] + border[1] + border[2] + border[3] > 0; }
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace tf
