/*
 * Builds the public pages as strings, from data already fetched, with no access to the store. Each
 * render function joins a common head, its own panels and a footer, and one row builder serves
 * both the gold and the song boards. Text that comes from players, searches or song titles goes
 * through escapeHtml at the point where it is written; fixed markup and formatted numbers are
 * added as they are.
 */
#include "web/public_page.h"

namespace tf::server::web {

// Works in one pass, so the ampersands it adds are not escaped again: "<b>" becomes "&lt;b&gt;".
// Call it once, on output, since a second call would show the entities as text. The five
// characters are ASCII and never occur inside a multi-byte UTF-8 character, so other text passes
// unchanged.
std::string escapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string groupedDigits(std::int64_t value) {
    // The sign is set aside first, as it would count as a digit: "-123" has four characters and
    // would become "-,123".
    std::string digits = std::to_string(value < 0 ? -value : value), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three. 1234567 gets one with
        // six left and one with three left; the i > 0 test keeps 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

namespace {

std::string head(const std::string& title) {
    return R"html(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>)html" +
           escapeHtml(title) +
           R"html(</title>
<link rel="stylesheet" href="/static/board.css">
<link rel="icon" href="/static/coin.svg" type="image/svg+xml">
</head>
<body>
<header><a class="home" href="/"><img class="coin" src="/static/coin.svg" alt="" width="40" height="40"><span>Tilefall</span></a></header>
<main>
)html";
}

const char* const kTitle = "Tilefall leaderboard";

// The note is written without escaping, so pass only fixed text such as the two notes below.
std::string foot(const char* note) {
    return std::string("</main>\n<footer>") + note + "</footer>\n</body>\n</html>\n";
}
const char* const kGoldNote = "Scores are the players' gold, as the game sends them.";
const char* const kSongNote = "A score counts once the game has played its replay again and found it true.";

// The search goes back into the box inside a quoted attribute, where an unescaped quote would end
// the value early. The field's name, "name", is the query key PublicBoards::page reads.
std::string searchForm(const std::optional<std::string>& searched) {
    return R"html(<form class="search" action="/" method="get" role="search">
<label for="name">Find a player</label>
<div class="row"><input id="name" type="search" name="name" maxlength="64" autocomplete="off" placeholder="Display name" value=")html" +
           escapeHtml(searched.value_or("")) + R"html("><button type="submit">FIND</button></div>
</form>
)html";
}

// Gold figures carry the coin; a song's score is points, shown bare.
std::string rows(const std::vector<LeaderboardEntry>& entries, const std::string& highlighted,
                 bool gold = true) {
    std::string out = gold ? "<ol class=\"board\">\n" : "<ol class=\"board scores\">\n";
    for (const auto& e : entries) {
        // An empty highlighted id means no row is marked, even if an entry's own id were empty.
        out += e.playerId == highlighted && !highlighted.empty() ? "<li class=\"me\">" : "<li>";
        // Positions count from 0 in the entries and from 1 on the page; the JSON routes send them
        // as stored.
        out += "<span class=\"pos\">" + groupedDigits(e.position + 1) + "</span>";
        if (e.displayName)
            out += "<span class=\"name\">" + escapeHtml(*e.displayName) + "</span>";
        else
            out += "<span class=\"name unnamed\">A player with no name</span>";
        out += "<span class=\"value\">" + groupedDigits(e.value) +
               (gold ? "<img class=\"coin\" src=\"/static/coin.svg\" alt=\"gold\" width=\"22\" height=\"22\">"
                     : "") +
               "</span></li>\n";
    }
    return out + "</ol>\n";
}

std::string searchResults(const PageContent& c) {
    std::string out = "<section class=\"panel found\">\n<h2>" + escapeHtml(*c.searched) + "</h2>\n";
    if (c.found.empty()) return out + "<p class=\"empty\">No player has that name.</p>\n</section>\n";
    for (const auto& f : c.found) {
        // PublicBoards::page empties the window of a player who is not in it, so this case means
        // the player was found but has no place.
        if (f.window.empty())
            out += "<p class=\"empty\">This player has no place on the board yet.</p>\n";
        else
            out += rows(f.window, f.playerId);
    }
    return out + "</section>\n";
}

}  // namespace

std::string renderPage(const PageContent& c) {
    std::string out = head(kTitle);
    out += searchForm(c.searched);
    if (c.searched) out += searchResults(c);
    out += "<section class=\"panel\">\n<h1>Top players</h1>\n";
    out += c.top.empty() ? "<p class=\"empty\">Nobody is on the board yet.</p>\n" : rows(c.top, "");
    out += "</section>\n";
    if (!c.songs.empty()) {
        out += "<section class=\"panel\">\n<h2>Song boards</h2>\n<ul class=\"songs\">\n";
        // The link carries the song's index in plain digits, the one spelling songNumber accepts,
        // so the list must keep the order of the titles PublicBoards holds.
        for (size_t i = 0; i < c.songs.size(); ++i)
            out +=
                "<li><a href=\"/song/" + std::to_string(i) + "\">" + escapeHtml(c.songs[i]) + "</a></li>\n";
        out += "</ul>\n</section>\n";
    }
    return out + foot(kGoldNote);
}

std::string renderSongPage(const SongPageContent& c) {
    std::string out = head(c.title + " - " + kTitle);
    out += "<h1 class=\"song\">" + escapeHtml(c.title) + "</h1>\n";
    for (const auto& board : c.boards) {
        out += "<section class=\"panel\" id=\"" + escapeHtml(board.mode) + "\">\n<h2>" +
               (board.mode == "song" ? "Song mode" : "Classic") + "</h2>\n";
        std::vector<LeaderboardEntry> entries;
        // Copies each entry into the leaderboard's shape, the score taking the place of the value,
        // so that rows can draw both kinds of board.
        for (const auto& e : board.top) entries.push_back({e.position, e.playerId, e.displayName, e.score});
        out += entries.empty() ? "<p class=\"empty\">No score is on this board yet.</p>\n"
                               : rows(entries, "", false);
        out += "</section>\n";
    }
    out += "<p class=\"empty\"><a href=\"/\">All the boards</a></p>\n";
    return out + foot(kSongNote);
}

// Shows nothing from the request, so one page serves for an unknown song and an unknown statistic
// alike.
std::string renderNotFound() {
    return head(kTitle) +
           "<section class=\"panel\">\n<h1>Nothing here</h1>\n<p class=\"empty\"><a href=\"/\">Back to the "
           "board</a></p>\n</section>\n" +
           foot(kGoldNote);
}

}  // namespace tf::server::web
