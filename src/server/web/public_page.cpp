#include "web/public_page.h"

namespace tf::server::web {

std::string escapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string groupedDigits(std::int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

namespace {

const char* const kHead = R"html(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Tilefall leaderboard</title>
<link rel="stylesheet" href="/static/board.css">
<link rel="icon" href="/static/coin.svg" type="image/svg+xml">
</head>
<body>
<header><a class="home" href="/"><img class="coin" src="/static/coin.svg" alt="" width="40" height="40"><span>Tilefall</span></a></header>
<main>
)html";

const char* const kFoot = R"html(</main>
<footer>Scores are the players' gold, as the game sends them.</footer>
</body>
</html>
)html";

std::string searchForm(const std::optional<std::string>& searched) {
    return R"html(<form class="search" action="/" method="get" role="search">
<label for="name">Find a player</label>
<div class="row"><input id="name" type="search" name="name" maxlength="64" autocomplete="off" placeholder="Display name" value=")html" +
           escapeHtml(searched.value_or("")) + R"html("><button type="submit">FIND</button></div>
</form>
)html";
}

std::string rows(const std::vector<LeaderboardEntry>& entries, const std::string& highlighted) {
    std::string out = "<ol class=\"board\">\n";
    for (const auto& e : entries) {
        out += e.playerId == highlighted && !highlighted.empty() ? "<li class=\"me\">" : "<li>";
        out += "<span class=\"pos\">" + groupedDigits(e.position + 1) + "</span>";
        if (e.displayName)
            out += "<span class=\"name\">" + escapeHtml(*e.displayName) + "</span>";
        else
            out += "<span class=\"name unnamed\">A player with no name</span>";
        out += "<span class=\"value\">" + groupedDigits(e.value) +
               "<img class=\"coin\" src=\"/static/coin.svg\" alt=\"gold\" width=\"22\" height=\"22\"></span></li>\n";
    }
    return out + "</ol>\n";
}

std::string searchResults(const PageContent& c) {
    std::string out = "<section class=\"panel found\">\n<h2>" + escapeHtml(*c.searched) + "</h2>\n";
    if (c.found.empty()) return out + "<p class=\"empty\">No player has that name.</p>\n</section>\n";
    for (const auto& f : c.found) {
        if (f.window.empty())
            out += "<p class=\"empty\">This player has no place on the board yet.</p>\n";
        else
            out += rows(f.window, f.playerId);
    }
    return out + "</section>\n";
}

}  // namespace

std::string renderPage(const PageContent& c) {
    std::string out = kHead;
    out += searchForm(c.searched);
    if (c.searched) out += searchResults(c);
    out += "<section class=\"panel\">\n<h1>Top players</h1>\n";
    out += c.top.empty() ? "<p class=\"empty\">Nobody is on the board yet.</p>\n" : rows(c.top, "");
    out += "</section>\n";
    return out + kFoot;
}

std::string renderNotFound() {
    return std::string(kHead) +
           "<section class=\"panel\">\n<h1>Nothing here</h1>\n<p class=\"empty\"><a href=\"/\">Back to the "
           "board</a></p>\n</section>\n" +
           kFoot;
}

}  // namespace tf::server::web
