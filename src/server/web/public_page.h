#pragma once
// The public leaderboard page as HTML: the rows of a board, a player's window found by name, and
// the frame around them. Every name is the player's own text and is escaped wherever it goes.
#include <optional>
#include <string>
#include <vector>

#include "score_store.h"
#include "storage.h"

namespace tf::server::web {

// Text made safe for HTML element content and quoted attribute values.
std::string escapeHtml(const std::string& text);
// 1234567 -> "1,234,567", as the game writes its figures.
std::string groupedDigits(std::int64_t value);

struct FoundPlayer {
    std::string playerId;
    std::vector<LeaderboardEntry> window;  // empty: the player has no place on this board yet
};

struct PageContent {
    std::string statistic;
    std::vector<LeaderboardEntry> top;
    std::optional<std::string> searched;  // the name asked for, when there was a search
    std::vector<FoundPlayer> found;
    std::vector<std::string> songs;  // the songs with boards, by number, linked to their pages
};

struct SongBoard {
    std::string mode;  // "classic" or "song"
    std::vector<SongBoardEntry> top;
};

struct SongPageContent {
    std::string title;
    std::vector<SongBoard> boards;
};

std::string renderPage(const PageContent& content);
std::string renderSongPage(const SongPageContent& content);
std::string renderNotFound();

}  // namespace tf::server::web
