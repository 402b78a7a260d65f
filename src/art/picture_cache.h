#pragma once
// Pictures drawn in code, kept on disk between runs: drawing the main menu's took about 35 ms of
// every start, before its first frame. A picture is found again only where the same build of the
// game draws it with the same words: the folder is named by a hash of the program's build ID
// (which changes with any change to the drawing code), the C library's version (its maths) and
// the text rasterizer's identity. Files are written atomically (platform/atomic_file.h),
// so a reader finds a whole picture or none; a file of the wrong size is drawn again.
#include <optional>
#include <string_view>

#include "art/registry.h"

namespace tf::art::detail {

// The picture `name` as this build stored it with the text rasterizer active now, if it did.
std::optional<Picture> loadPicture(std::string_view name);
// Keeps `picture` for the next run. A failure to write costs only the next run's drawing.
void storePicture(std::string_view name, const Picture& picture);

}  // namespace tf::art::detail
