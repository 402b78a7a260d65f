#pragma once
// Saves a picture as a PNG file (8-bit RGBA), for screenshots and for looking at the art.
#include <filesystem>

#include "platform/ui/image.h"

namespace tf {

// Returns false when the image is empty or the file cannot be written.
bool writePng(const Image& image, const std::filesystem::path& path);

}  // namespace tf
