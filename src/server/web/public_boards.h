#pragma once
// What anyone may read without logging in: the leaderboard page at / and its data as JSON at
// /v1/public/leaderboard; each song's boards at /song/S and as JSON at
// /v1/public/leaderboard/song. Read-only; the top of a board is kept for a few seconds, so a busy
// page costs the store one read per board every few seconds, whoever asks.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "score_store.h"
#include "service.h"
#include "storage.h"

namespace tf::server::web {

// A query the public routes cannot answer; the service answers 400 with this message.
struct BadPublicQuery {
    std::string message;
    int status = 400;
    std::string code = "invalid_request";
};

class PublicBoards {
public:
    static constexpr std::int64_t kCacheSeconds = 5;
    static constexpr int kMaxTop = 100;

    // `scores` null: the service keeps no song boards, and their pages are not there. `songTitles`
    // are the game's songs, by their number on the boards.
    PublicBoards(Storage& storage, ScoreStore* scores, std::vector<std::string> songTitles,
                 std::vector<std::string> statistics, std::function<std::int64_t()> now);

    // The answer for a public path, or nullopt when the path is not one of them.
    std::optional<ServiceResponse> handle(const ServiceRequest& request);

private:
    const std::string& statisticOf(const ServiceRequest& request) const;
    std::vector<LeaderboardEntry> top(const std::string& statistic, int count);
    std::vector<SongBoardEntry> songTop(const std::string& song, const std::string& mode, int count);
    ServiceResponse page(const ServiceRequest& request);
    ServiceResponse data(const ServiceRequest& request);
    ServiceResponse songPage(const ServiceRequest& request);
    ServiceResponse songData(const ServiceRequest& request);

    template <typename Entry>
    struct Cached {
        std::int64_t readAt = 0;
        std::vector<Entry> entries;
    };
    template <typename Key, typename Entry, typename Read>
    std::vector<Entry> cached(std::map<Key, Cached<Entry>>& cache, const Key& key, Read read);

    Storage& storage_;
    ScoreStore* scores_;
    std::vector<std::string> songTitles_;
    std::vector<std::string> statistics_;
    std::function<std::int64_t()> now_;
    std::mutex mutex_;
    std::map<std::pair<std::string, int>, Cached<LeaderboardEntry>> cache_;
    // Keys are songs of the game, two modes and sizes up to kMaxTop: no visitor can grow it further.
    std::map<std::tuple<std::string, std::string, int>, Cached<SongBoardEntry>> songCache_;
};

}  // namespace tf::server::web
