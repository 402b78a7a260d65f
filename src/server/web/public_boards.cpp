/*
 * Answers the public GET routes: HTML pages, their JSON twins and the static assets.
 * PublicBoards::handle sorts the request by path, and each route checks its query, fetches the top
 * of a board through a short-lived cache and hands the entries to the page renderer or to JSON.
 * One mutex guards both caches. Bad input in a JSON route leaves handle as a thrown BadPublicQuery
 * for the caller to answer, while the HTML routes turn an unknown statistic or song into a 404
 * page.
 */
#include "web/public_boards.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "web/public_assets.h"
#include "web/public_page.h"
#include "web/song_titles.h"

namespace tf::server::web {
namespace {

// The page may load its own style sheet and pictures and nothing else: no script at all, so a
// name that looks like markup can never run, even if it slipped past the escaping.
const char* const kPagePolicy =
    "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; base-uri 'none'; "
    "frame-ancestors 'none'";

// Wraps each HTML answer, the 404 pages included, so that none goes out without the page policy. A
// browser may hold a page for five seconds on top of the five the cache may have held its entries,
// so a board can lag the store by about ten.
ServiceResponse html(int status, std::string body) {
    ServiceResponse r{status, std::move(body)};
    r.contentType = "text/html; charset=utf-8";
    r.headers = {{"Content-Security-Policy", kPagePolicy},
                 {"X-Content-Type-Options", "nosniff"},
                 {"Referrer-Policy", "no-referrer"},
                 {"Cache-Control", "public, max-age=" + std::to_string(PublicBoards::kCacheSeconds)}};
    return r;
}

// The pointer leads into the request's own query map and is good only while the request lives.
// Null means the key is absent, which callers tell apart from an empty value.
const std::string* queryValue(const ServiceRequest& r, const char* key) {
    auto it = r.query.find(key);
    return it == r.query.end() ? nullptr : &it->second;
}

// The board's size asked for, kMaxTop when none is.
int topOf(const ServiceRequest& r) {
    const std::string* n = queryValue(r, "top");
    if (!n) return PublicBoards::kMaxTop;
    // Three characters at most keep std::stoi in range. Anything unfit becomes 0 and fails the
    // range check below: "7" and "007" give 7, while "", "-5", "0100" and "101" are refused.
    bool digits = !n->empty() && n->size() <= 3;
    for (char c : *n) digits = digits && c >= '0' && c <= '9';
    const int count = digits ? std::stoi(*n) : 0;
    if (count < 1 || count > PublicBoards::kMaxTop)
        throw BadPublicQuery{"top must be a whole number from 1 to 100."};
    return count;
}

const char* const kModes[] = {"classic", "song"};

nlohmann::json nameOf(const std::optional<std::string>& name) {
    return name ? nlohmann::json(*name) : nlohmann::json(nullptr);
}

}  // namespace

PublicBoards::PublicBoards(Storage& storage, ScoreStore* scores, std::vector<std::string> songTitles,
                           std::vector<std::string> statistics, std::function<std::int64_t()> now)
    : storage_(storage),
      scores_(scores),
      songTitles_(std::move(songTitles)),
      statistics_(std::move(statistics)),
      now_(std::move(now)) {}

std::optional<ServiceResponse> PublicBoards::handle(const ServiceRequest& r) {
    static const std::string songPrefix = "/song/";
    const bool page = r.path == "/", json = r.path == "/v1/public/leaderboard",
               song = r.path.rfind(songPrefix, 0) == 0, songJson = r.path == "/v1/public/leaderboard/song";
    const Asset* asset = findAsset(r.path);
    // Comes before the method check, so a path that is not public yields nullopt whatever its
    // method and is left to the caller.
    if (!page && !json && !song && !songJson && !asset) return std::nullopt;
    if (r.method != "GET") {
        ServiceResponse refused{
            405, R"({"error":{"code":"method_not_allowed","message":"That method is not allowed here."}})"};
        return refused;
    }
    if (asset) {
        ServiceResponse out{200, asset->body};
        out.contentType = asset->contentType;
        out.headers = {{"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "public, max-age=3600"}};
        return out;
    }
    if (song) return songPage(r);
    if (songJson) return songData(r);
    return page ? this->page(r) : data(r);
}

// Returns the configured string, not the visitor's, so cache keys can only be configured
// statistics. With none asked for, the first one is the default, so the list given to the
// constructor must not be empty.
const std::string& PublicBoards::statisticOf(const ServiceRequest& r) const {
    const std::string* asked = queryValue(r, "statistic");
    if (!asked || asked->empty()) return statistics_.front();
    for (const auto& s : statistics_)
        if (s == *asked) return s;
    throw BadPublicQuery{"There is no statistic of that name."};
}

template <typename Key, typename Entry, typename Read>
std::vector<Entry> PublicBoards::cached(std::map<Key, Cached<Entry>>& cache, const Key& key, Read read) {
    // The clock must count seconds, as it is compared with kCacheSeconds. An entry read at 100 is
    // reused at 104 and read again at 105; a clock set back to 99 also forces a read, or the entry
    // could stay stale for long. A readAt of 0 marks an entry never filled.
    const std::int64_t t = now_();
    std::lock_guard lock(mutex_);
    Cached<Entry>& c = cache[key];
    // Read under the lock: a burst of visitors after the entry runs out waits for one read
    // instead of sending the store one read each.
    if (c.readAt == 0 || t - c.readAt >= kCacheSeconds || t < c.readAt) {
        // If the read throws, readAt is left as it was, so the next caller tries the store again.
        c.entries = read();
        c.readAt = t;
    }
    // The copy is made before the lock is released, so a later refill cannot change the vector a
    // caller is walking.
    return c.entries;
}

std::vector<LeaderboardEntry> PublicBoards::top(const std::string& statistic, int count) {
    return cached(cache_, std::pair{statistic, count}, [&] { return storage_.top(statistic, count); });
}

std::vector<SongBoardEntry> PublicBoards::songTop(const std::string& song, const std::string& mode,
                                                  int count) {
    return cached(songCache_, std::tuple{song, mode, count}, [&] { return scores_->top(song, mode, count); });
}

ServiceResponse PublicBoards::data(const ServiceRequest& r) {
    const std::string& statistic = statisticOf(r);
    const int count = topOf(r);
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& e : top(statistic, count))
        entries.push_back(
            {{"position", e.position}, {"display_name", nameOf(e.displayName)}, {"value", e.value}});
    // Bytes that are not valid UTF-8 come out as the replacement character; by default dump would
    // throw and one bad name would cost the whole board.
    ServiceResponse out{200, nlohmann::json{{"statistic", statistic}, {"entries", std::move(entries)}}.dump(
                                 -1, ' ', false, nlohmann::json::error_handler_t::replace)};
    out.headers = {{"Cache-Control", "public, max-age=" + std::to_string(kCacheSeconds)}};
    return out;
}

ServiceResponse PublicBoards::page(const ServiceRequest& r) {
    PageContent content;
    try {
        content.statistic = statisticOf(r);
    } catch (const BadPublicQuery&) {
        return html(404, renderNotFound());
    }
    content.top = top(content.statistic, kMaxTop);
    if (scores_) content.songs = songTitles_;
    if (const std::string* name = queryValue(r, "name"); name && !name->empty()) {
        // At most 64 bytes, never cutting a character in two.
        size_t keep = std::min<size_t>(name->size(), 64);
        // A byte of the form 10xxxxxx continues a character, so the cut moves back to where that
        // character starts. With 63 ASCII letters and then a two-byte "é", byte 64 is a
        // continuation, keep drops to 63 and the "é" is left out whole.
        while (keep > 0 && keep < name->size() && (static_cast<unsigned char>((*name)[keep]) & 0xC0) == 0x80)
            --keep;
        content.searched = name->substr(0, keep);
        // Names are not unique, so several players may be shown. These reads bypass the cache, so
        // each search goes to the store.
        for (const auto& player : storage_.playersNamed(*content.searched, 3)) {
            FoundPlayer found{player, storage_.around(content.statistic, player, 11)};
            // A player with no value is shown the bottom of the board, which is not their place.
            bool placed = false;
            for (const auto& e : found.window) placed = placed || e.playerId == player;
            if (!placed) found.window.clear();
            content.found.push_back(std::move(found));
        }
    }
    return html(200, renderPage(content));
}

ServiceResponse PublicBoards::songData(const ServiceRequest& r) {
    // Has to come first: songTop uses scores_ without checking it.
    if (!scores_) throw BadPublicQuery{"This service keeps no song boards.", 404, "not_found"};
    const std::string* song = queryValue(r, "song");
    if (!song || !songNumber(*song, songTitles_.size()))
        throw BadPublicQuery{"There is no song of that name.", 404, "song_not_found"};
    const std::string* mode = queryValue(r, "mode");
    if (!mode || (*mode != kModes[0] && *mode != kModes[1]))
        throw BadPublicQuery{"mode must be \"classic\" or \"song\"."};
    const int count = topOf(r);
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& e : songTop(*song, *mode, count))
        entries.push_back(
            {{"position", e.position}, {"display_name", nameOf(e.displayName)}, {"score", e.score}});
    ServiceResponse out{
        200, nlohmann::json{{"song", *song}, {"mode", *mode}, {"entries", std::move(entries)}}.dump(
                 -1, ' ', false, nlohmann::json::error_handler_t::replace)};
    out.headers = {{"Cache-Control", "public, max-age=" + std::to_string(kCacheSeconds)}};
    return out;
}

ServiceResponse PublicBoards::songPage(const ServiceRequest& r) {
    const std::string name = r.path.substr(std::string("/song/").size());
    // Without a score store no number is looked up, so every song path gets the 404 page and
    // songTop is never reached with a null store.
    const auto number = scores_ ? songNumber(name, songTitles_.size()) : std::nullopt;
    if (!number) return html(404, renderNotFound());
    SongPageContent content{songTitles_[*number], {}};
    for (const char* mode : kModes) content.boards.push_back({mode, songTop(name, mode, kMaxTop)});
    return html(200, renderSongPage(content));
}

}  // namespace tf::server::web
