#pragma once
// Pictures of text by (string, size, weight), kept while they are in use.
#include <string>
#include <unordered_map>

#include "platform/core/backend.h"

namespace tf {

class TextCache {
public:
    explicit TextCache(TextRasterizer* raster) : raster_(raster) {}
    // nullptr when the engine runs without a text rasterizer (plain logic tests).
    const Image* get(const std::string& text, int pixelSize, bool bold);
    void nextFrame();

private:
    struct Entry {
        ImagePtr image;
        long long lastUse = 0;
    };
    TextRasterizer* raster_;
    std::unordered_map<std::string, Entry> entries_;
    long long frame_ = 0;
};

}  // namespace tf
