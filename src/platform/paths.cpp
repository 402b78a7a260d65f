/*
 * Works out the data and cache folders anew on each call, from an override if one was set, else
 * from the environment; it creates nothing.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <optional>

namespace tf::paths {
namespace {
std::optional<std::filesystem::path> dataOverride, cacheOverride;

std::filesystem::path xdg(const char* var, const char* fallback) {
    // A variable set to an empty string counts as unset.
    if (const char* v = std::getenv(var); v && *v) return std::filesystem::path(v) / "tilefall";
    const char* home = std::getenv("HOME");
    // Without HOME the path becomes relative to the working directory, as in ./.cache/tilefall.
    return std::filesystem::path(home && *home ? home : ".") / fallback / "tilefall";
}
}  // namespace

std::filesystem::path dataDir() {
    return dataOverride ? *dataOverride : xdg("XDG_DATA_HOME", ".local/share");
}
std::filesystem::path cacheDir() { return cacheOverride ? *cacheOverride : xdg("XDG_CACHE_HOME", ".cache"); }
void overrideDataDir(const std::filesystem::path& dir) { dataOverride = dir; }
void overrideCacheDir(const std::filesystem::path& dir) { cacheOverride = dir; }

}  // namespace tf::paths
