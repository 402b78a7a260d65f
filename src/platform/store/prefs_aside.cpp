/*
 * Moves a damaged database file and its SQLite side files to an unused name in the same folder.
 * One new name serves the whole set: it is probed for every member first, then the main file is
 * renamed and its companions follow. Rename failures come back as text in the result.
 */
#include "platform/store/prefs_aside.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace tf {
namespace {

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

std::string stamp(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Looks at the link itself, so a dangling symlink also counts as taken.
bool taken(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Renames without ever replacing `to`: fails with EEXIST when it exists, even if it appeared a moment
// after we looked. Falls back to look-then-rename on file systems that can't promise that.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL can mean the file system lacks the flag, ENOSYS that the kernel lacks the call; other
    // errors are final.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (taken(to)) return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

AsideResult movePrefsFileAside(const std::filesystem::path& file, std::time_t now) {
    AsideResult result;
    const std::string base = file.string() + ".damaged-" + stamp(now);
    for (int counter = 1; counter < 10000; ++counter) {
        const std::filesystem::path target = counter == 1 ? base : base + "-" + std::to_string(counter);
        bool anyTaken = taken(target);
        // A leftover "X-wal" rules out X even when X itself is free, so the next try is "X-2".
        for (const char* suffix : kCompanions) anyTaken = anyTaken || taken(target.string() + suffix);
        if (anyTaken) continue;

        if (int err = renameNoReplace(file, target); err != 0) {
            // The name appeared after the probe; nothing has moved yet, so trying the next is
            // harmless.
            if (err == EEXIST) continue;
            result.error = "cannot rename " + file.string() + ": " + std::strerror(err);
            return result;
        }
        for (const char* suffix : kCompanions) {
            const std::filesystem::path companion = file.string() + suffix;
            if (!taken(companion)) continue;
            if (int err = renameNoReplace(companion, target.string() + suffix); err != 0) {
                result.error = "moved the file to " + target.string() + " but cannot move " +
                               companion.string() + ": " + std::strerror(err);
                return result;
            }
        }
        result.moved = true;
        result.newPath = target;
        return result;
    }
    // Reached with nothing moved, after 9999 names were taken.
    result.error = "no free name next to " + file.string();
    return result;
}

}  // namespace tf
