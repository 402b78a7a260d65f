/*
 * Finds the game's folders in falling order of preference: a folder given by override, then an
 * environment variable, then a path built from HOME or from the running binary. Only the overrides
 * are kept between calls, so the rest is worked out afresh each time.
 */
#include "platform/core/paths.h"

#include <cstdlib>
#include <optional>
#include <system_error>

namespace tf::paths {
namespace {
std::optional<std::filesystem::path> dataOverride, cacheOverride;

std::filesystem::path xdg(const char* var, const char* fallback) {
    // A variable set to nothing counts as unset; otherwise the result would be the relative path
    // "tilefall".
    if (const char* v = std::getenv(var); v && *v) return std::filesystem::path(v) / "tilefall";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / fallback / "tilefall";
}
}  // namespace

std::filesystem::path dataDir() {
    return dataOverride ? *dataOverride : xdg("XDG_DATA_HOME", ".local/share");
}
std::filesystem::path cacheDir() { return cacheOverride ? *cacheOverride : xdg("XDG_CACHE_HOME", ".cache"); }
void overrideDataDir(const std::filesystem::path& dir) { dataOverride = dir; }
void overrideCacheDir(const std::filesystem::path& dir) { cacheOverride = dir; }

std::filesystem::path executable() {
    std::error_code ec;
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe;
}

std::vector<std::filesystem::path> contentCandidates() {
    if (const char* d = std::getenv("TILEFALL_CONTENT_DIR"); d && *d) return {d};
    const auto exe = executable();
    if (exe.empty()) return {"content"};
    const auto bin = exe.parent_path();
    // Folding the ".." by text turns /usr/bin into /usr/share/tilefall/content.
    return {(bin / ".." / "share" / "tilefall" / "content").lexically_normal(), bin / "content"};
}

std::filesystem::path contentDir() {
    const auto candidates = contentCandidates();
    for (const auto& dir : candidates) {
        std::error_code ec;
        // With an error code, a folder that cannot be looked at counts as no match instead of
        // throwing.
        if (std::filesystem::is_regular_file(dir / "songs.tsv", ec)) return dir;
    }
    return candidates.front();
}

}  // namespace tf::paths
