#pragma once
// Where the game keeps its files. Every folder the game writes comes from here: the XDG base
// directories by default, or folders given on the command line (tests always give them).
#include <filesystem>

namespace tf::paths {

// $XDG_DATA_HOME/tilefall, else ~/.local/share/tilefall. Holds the preference store.
std::filesystem::path dataDir();
// $XDG_CACHE_HOME/tilefall, else ~/.cache/tilefall. Holds rendered sounds.
std::filesystem::path cacheDir();

void overrideDataDir(const std::filesystem::path& dir);
void overrideCacheDir(const std::filesystem::path& dir);

}  // namespace tf::paths
