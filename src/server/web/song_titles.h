#pragma once
// The titles of the game's own songs, for the song boards' pages. A song's name on the boards is
// its row in songs.tsv, counted from 0, as the game sends it ("0", "3").
#include <optional>
#include <string>
#include <vector>

namespace tf::server::web {

// Throws std::runtime_error when the content has no readable songs.tsv.
std::vector<std::string> readSongTitles(const std::string& contentDir);

// The song a board name stands for: its number written as the game writes it ("3", never "03"),
// below `songs`; nullopt for anything else.
std::optional<size_t> songNumber(const std::string& name, size_t songs);

}  // namespace tf::server::web
