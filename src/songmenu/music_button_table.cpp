/*
 * Turns the music button table into entries, one per row and in row order, so an entry's position
 * is the index of its button.
 */
#include "songmenu/music_button_table.h"

#include "content/table_reader.h"
#include "content/tables.h"

namespace tf::content {

std::vector<MusicButtonEntry> loadMusicButtons(const std::filesystem::path& contentDir) {
    content::TableReader t(contentDir, "music_buttons.tsv",
                           {"name", "theme", "particle", "bonus", "price", "currency"});
    auto buttons = t.map<MusicButtonEntry>([&](int line, const content::TableReader::Fields& f) {
        MusicButtonEntry e;
        e.name = t.text(line, f[0], "name");
        e.theme = t.integer(line, f[1], "theme", 0, kThemeCount - 1);
        e.particleColor = t.hexColour(line, f[2], "particle");
        e.bonus = t.integer(line, f[3], "bonus", 1, 1000);
        e.price = t.integer(line, f[4], "price", 0, 1000000000);
        e.currency = t.currency(line, f[5]);
        return e;
    });
    // A table without rows counts as malformed too, so callers can rely on at least one entry.
    if (buttons.empty()) t.fail(t.lastLine(), "no music buttons");
    return buttons;
}

const std::vector<MusicButtonEntry>& musicButtons() {
    // If loading throws, the static stays uninitialised and the next call tries again.
    static const auto table = loadMusicButtons(dir());
    return table;
}

}  // namespace tf::content
