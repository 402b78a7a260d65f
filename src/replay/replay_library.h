#pragma once
// The replays kept in the data folder: the last runs (numbered, the newest highest) and the best
// run of each song and mode (and of the scored melody game).
//
//   replays/recent/000042.tfr
//   replays/best/song-3-classic.tfr, replays/best/melody.tfr
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "replay/replay.h"

namespace tf::replay {

class ReplayLibrary {
public:
    static constexpr std::size_t kRecentKept = 20;

    explicit ReplayLibrary(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // The data folder's.
    static ReplayLibrary ofDataFolder();

    // Keeps the run among the recent ones (dropping the oldest past kRecentKept) and as the best of
    // its song and mode when it scored more than the best kept. Returns the recent file.
    std::optional<std::filesystem::path> keep(const Replay& r, std::string& why) const;
    // Newest first.
    std::vector<std::filesystem::path> recent() const;
    std::filesystem::path bestFile(const Choices& c) const;
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

}  // namespace tf::replay
