#pragma once
// The music buttons of the song menu (content/music_buttons.tsv): each one's look in the song
// game, its bonus and its price. The song game reads the look of
// MusicMenuController::selectedMusicValue from here.
#include <filesystem>
#include <string>
#include <vector>

#include "content/tables.h"
#include "platform/core/math.h"

namespace tf::content {

struct MusicButtonEntry {
    std::string name;
    int theme = 0;  // 0..9: art "bg.song.<theme>" and "tile.long.fill.<theme>"
    Color particleColor;
    int bonus = 1;
    int price = 0;
    content::Currency currency = content::Currency::Gold;
};

inline constexpr int kThemeCount = 10;

// Throws std::runtime_error "music_buttons.tsv:<line>: <problem>" for a malformed table.
std::vector<MusicButtonEntry> loadMusicButtons(const std::filesystem::path& contentDir);
// The table of the content folder, loaded once.
const std::vector<MusicButtonEntry>& musicButtons();

}  // namespace tf::content
