#pragma once
// What anyone may read without logging in: the leaderboard page at / and its data as JSON at
// /v1/public/leaderboard. Read-only; the top of a board is kept for a few seconds, so a busy
// page costs the store one read per board every few seconds, whoever asks.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "service.h"
#include "storage.h"

namespace tf::server::web {

// A query the public routes cannot answer; the service answers 400 with this message.
struct BadPublicQuery {
    std::string message;
};

class PublicBoards {
public:
    static constexpr std::int64_t kCacheSeconds = 5;
    static constexpr int kMaxTop = 100;

    PublicBoards(Storage& storage, std::vector<std::string> statistics, std::function<std::int64_t()> now);

    // The answer for a public path, or nullopt when the path is not one of them.
    std::optional<ServiceResponse> handle(const ServiceRequest& request);

private:
    const std::string& statisticOf(const ServiceRequest& request) const;
    std::vector<LeaderboardEntry> top(const std::string& statistic, int count);
    ServiceResponse page(const ServiceRequest& request);
    ServiceResponse data(const ServiceRequest& request);

    struct Cached {
        std::int64_t readAt = 0;
        std::vector<LeaderboardEntry> entries;
    };
    Storage& storage_;
    std::vector<std::string> statistics_;
    std::function<std::int64_t()> now_;
    std::mutex mutex_;
    std::map<std::pair<std::string, int>, Cached> cache_;
};

}  // namespace tf::server::web
