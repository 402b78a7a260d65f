#pragma once
// The song scores' routes: POST /v1/scores (a score with its replay: 202, pending),
// GET /v1/scores/ID (pending, accepted or refused with the reason), and
// GET /v1/leaderboard/song?song=S&mode=M&max=N (around the caller) or &top=N (the best).
#include <functional>
#include <optional>
#include <string>

#include "score_store.h"
#include "service.h"

namespace tf::server {

// Replays are a few KiB; a long busy one (under 64 KiB, its music's clock and all) in base64 still fits.
inline constexpr size_t kMaxScoreBodyBytes = 96 * 1024;

class ScoreRoutes {
public:
    // `player` names the caller from the request's ticket, or throws the service's refusal.
    using Authenticate = std::function<std::string(const ServiceRequest&)>;
    ScoreRoutes(ScoreStore* store, Authenticate player) : store_(store), player_(std::move(player)) {}

    // The answer for a request on one of these routes; nullopt for any other path.
    std::optional<ServiceResponse> handle(const ServiceRequest& r);

private:
    ServiceResponse submit(const ServiceRequest& r);
    ServiceResponse status(const ServiceRequest& r, const std::string& id);
    ServiceResponse board(const ServiceRequest& r);

    ScoreStore* store_;
    Authenticate player_;
};

}  // namespace tf::server
