#pragma once
// The desktop icon as PNG files, where a launcher and a software centre look for them.
#include <filesystem>

namespace tf::app {

// Writes <root>/hicolor/NxN/apps/tilefall.png for every size. Returns false, having said which
// file failed on stderr, if one cannot be written.
bool writeAppIcons(const std::filesystem::path& root);

}  // namespace tf::app
