#include "platform/ui/text_cache.h"

namespace tf {

const Image* TextCache::get(const std::string& text, int pixelSize, bool bold) {
    if (!raster_ || text.empty()) return nullptr;
    std::string key = std::to_string(pixelSize) + (bold ? "b|" : "r|") + text;
    auto it = entries_.find(key);
    if (it == entries_.end())
        it = entries_.emplace(std::move(key), Entry{raster_->render(text, pixelSize, bold)}).first;
    it->second.lastUse = frame_;
    return it->second.image.get();
}

// Score labels change every hit; forget pictures not drawn for a few seconds.
void TextCache::nextFrame() {
    if (++frame_ % 600 != 0) return;
    std::erase_if(entries_, [this](auto& e) { return frame_ - e.second.lastUse > 600; });
}

}  // namespace tf
