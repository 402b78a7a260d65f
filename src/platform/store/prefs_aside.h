#pragma once
// Setting a damaged preference file aside, so that a fresh store can start at its path while the old
// bytes stay on disk for anyone who wants to recover them.
#include <ctime>
#include <filesystem>
#include <string>

namespace tf {

struct AsideResult {
    bool moved = false;
    std::filesystem::path newPath;  // where the file went, when moved
    std::string error;              // why not, when not moved
};

// Renames `file` to "<name>.damaged-YYYYMMDD-HHMMSS" in the same folder (local time of `now`), adding
// "-2", "-3"... when that name is taken; never replaces an existing file. Its SQLite companions
// ("-wal", "-shm", "-journal") move along under the same new name: a journal left beside a fresh file would
// be replayed into it.
AsideResult movePrefsFileAside(const std::filesystem::path& file, std::time_t now);

}  // namespace tf
