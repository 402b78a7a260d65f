/*
 * Stores finished runs on disk: keep encodes a run once, writes it under the next number, deletes
 * the surplus and then updates the best file if the score beats it. No index is held in memory.
 * The numbers in the file names are the only record of age, read back through recent each time.
 */
#include "replay/replay_library.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/paths.h"
#include "platform/store/atomic_file.h"

namespace tf::replay {

namespace {
// The recent runs are named by a counter, so the names sort in the order the runs ended.
std::optional<long> numberOf(const std::filesystem::path& p) {
    if (p.extension() != ".tfr") return std::nullopt;
    const std::string stem = p.stem().string();
    // Exactly six digits, so other files in the folder are ignored and stol can't overflow.
    if (stem.size() != 6 ||
        !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stol(stem);
}
}  // namespace

ReplayLibrary ReplayLibrary::ofDataFolder() { return ReplayLibrary(paths::dataDir() / "replays"); }

std::vector<std::filesystem::path> ReplayLibrary::recent() const {
    std::vector<std::pair<long, std::filesystem::path>> found;
    std::error_code ec;
    // With ec given, a missing folder yields an empty list rather than an exception.
    for (const auto& e : std::filesystem::directory_iterator(folder_ / "recent", ec))
        if (auto n = numberOf(e.path())) found.emplace_back(*n, e.path());
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::vector<std::filesystem::path> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
}

std::filesystem::path ReplayLibrary::bestFile(const Choices& c) const {
    if (c.scene == 3) return folder_ / "best" / "melody.tfr";
    return folder_ / "best" / ("song-" + std::to_string(c.song) + "-" + modeName(c.mode) + ".tfr");
}

std::optional<std::filesystem::path> ReplayLibrary::keep(const Replay& r, std::string& why) const {
    const std::string bytes = encode(r);
    auto existing = recent();
    const long next = existing.empty() ? 1 : (*numberOf(existing.front()) + 1) % 1000000;
    char name[16];
    std::snprintf(name, sizeof name, "%06ld.tfr", next);
    const auto file = folder_ / "recent" / name;
    why = writeFileAtomically(file, bytes);
    if (!why.empty()) return std::nullopt;
    existing.insert(existing.begin(), file);
    std::error_code ec;
    // The new file now stands first, so with 20 older ones index 20 is the oldest. A failed
    // removal is ignored.
    for (std::size_t i = kRecentKept; i < existing.size(); ++i) std::filesystem::remove(existing[i], ec);

    const auto best = bestFile(r.choices);
    std::string unreadable;
    const auto kept = readFile(best.string(), unreadable);
    // A missing or unreadable best file is replaced, and an equal score leaves the older run in
    // place.
    if (!kept || kept->claim.score < r.claim.score) {
        why = writeFileAtomically(best, bytes);
        if (!why.empty()) return std::nullopt;
    }
    return file;
}

}  // namespace tf::replay
