/*
 * Reads the song titles in table order and turns a song's number, as text, into an index in that
 * list, so moving a row in the table changes which song a link or board number means.
 */
#include "web/song_titles.h"

#include "content_table.h"

namespace tf::server::web {

std::vector<std::string> readSongTitles(const std::string& contentDir) {
    const ContentTable table = readContentTable(contentDir + "/songs.tsv");
    const size_t title = table.column("title");
    std::vector<std::string> titles;
    for (const auto& row : table.rows) titles.push_back(row[title]);
    return titles;
}

std::optional<size_t> songNumber(const std::string& name, size_t songs) {
    if (name.empty() || name.size() > 6 || name.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    // Leaves each song one spelling, and so one address and cache key: "7" is taken, "07" is not.
    if (name.size() > 1 && name[0] == '0') return std::nullopt;
    const size_t n = std::stoul(name);
    if (n >= songs) return std::nullopt;
    return n;
}

}  // namespace tf::server::web
