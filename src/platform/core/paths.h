#pragma once
// Where the game keeps its files. Every folder the game writes comes from here: the XDG base
// directories by default, or folders given on the command line (tests always give them). The
// folder it reads its content from is found next to the running binary, so an installed copy and
// a build tree both work without any path compiled in.
#include <filesystem>
#include <vector>

namespace tf::paths {

// $XDG_DATA_HOME/tilefall, else ~/.local/share/tilefall. Holds the preference store.
std::filesystem::path dataDir();
// $XDG_CACHE_HOME/tilefall, else ~/.cache/tilefall. Holds rendered sounds.
std::filesystem::path cacheDir();

void overrideDataDir(const std::filesystem::path& dir);
void overrideCacheDir(const std::filesystem::path& dir);

// The real path of the running binary (symbolic links resolved), or empty if it cannot be read.
std::filesystem::path executable();

// Where content may be, best first: $TILEFALL_CONTENT_DIR alone if set; else, from the folder of
// the binary's real path, ../share/tilefall/content (an installed copy: bin/ beside share/) and
// content (a build tree, which links the source tree's content/ in when it is configured).
std::vector<std::filesystem::path> contentCandidates();
// The first candidate holding songs.tsv; else the first candidate, so that the error a reader
// raises names the place an installed copy should have.
std::filesystem::path contentDir();

}  // namespace tf::paths
