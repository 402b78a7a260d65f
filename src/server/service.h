#pragma once
// The game-backend service's logic with no transport: accounts, display names, statistics,
// leaderboards and house adverts. The HTTP server (tilefall-server) and the game's in-process
// connection both hand it requests of this one shape, so the two can never drift apart.
//
// Includes nothing of the game or the engine.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tf::server {

struct ServiceRequest {
    std::string method;                             // "GET", "POST"
    std::string path;                               // "/v1/login", "/v1/leaderboard/around", "/v1/ads/UNIT"
    std::multimap<std::string, std::string> query;  // decoded query parameters
    std::string authorization;                      // the Authorization header as sent, "" if none
    std::string body;                               // the raw request body (JSON or empty)
    std::string clientAddress;                      // for the per-address rate limit
};

struct ServiceResponse {
    ServiceResponse(int status = 200, std::string body = {}) : status(status), body(std::move(body)) {}
    int status = 200;
    std::string body;  // JSON, or the public page's HTML, CSS or SVG; empty for 204
    std::string contentType = "application/json";
    // Further headers for the transport to send as they are (the public page's security policy
    // and caching); the service's JSON answers need none.
    std::vector<std::pair<std::string, std::string>> headers;
};

class Storage;     // the one storage interface; engines: SQLite and Redis
class ScoreStore;  // song scores and their boards (score_store.h)

struct ServiceConfig {
    std::vector<std::string> statistics{"Velvet-Lark"};  // the statistics players may send
    double adFillRate = 1.0;                             // share of advert requests that get a creative
    // Holds ads_window.tsv and ad_creatives.tsv; "" = the game's content next to the binary
    // (../share/tilefall/content when installed, content/ in a build tree).
    std::string contentDir;
    std::int64_t ticketLifetimeSeconds = 24 * 60 * 60;  // a ticket unused this long is refused
    std::function<std::int64_t()> clock;  // unix seconds; empty = the system clock (tests move it)
    // Refuse a gold statistic that rises faster than the game pays (gold_pace.h). tilefall-server
    // turns it on unless told otherwise; the game's own offline board has no one to refuse.
    bool goldPace = false;
    // Song scores and boards (POST /v1/scores and the rest); none: those routes answer 404.
    std::shared_ptr<ScoreStore> scores;
    // Where the service says what it refused and why, beyond the status (one line each); empty: nowhere.
    std::function<void(const std::string&)> log;
    // Token buckets; a rate of 0 turns that limit off (benchmarks on loopback do).
    double addressRequestsPerSecond = 50, addressBurst = 100;
    double ticketRequestsPerSecond = 5, ticketBurst = 20;
};

inline constexpr size_t kMaxBodyBytes = 16 * 1024;

// What the service has counted since it started, for the operator's metrics.
struct ServiceCounters {
    std::string engine;             // "sqlite" or "redis"
    std::uint64_t storeErrors = 0;  // requests answered 503 because the store could not answer
    std::uint64_t rateLimited = 0;  // requests refused by a rate limit
    std::uint64_t storeConnectionsOpened = 0, storeConnectionsDropped = 0;
    // The song scores' queue and verdicts, as the score store counts them; none when the service
    // keeps no song boards or the store could not answer just now.
    bool scoresCounted = false;
    std::int64_t scoresPending = 0, scoresAccepted = 0, scoresRefused = 0;
};

class Service {
public:
    Service(std::unique_ptr<Storage> storage, ServiceConfig config = {});
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Thread-safe: the HTTP server calls it from its worker pool.
    ServiceResponse handle(const ServiceRequest& request);
    void setAdFillRate(double rate);
    // Asks the score store for its counts: for a scrape, not for every request.
    ServiceCounters counters() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// "sqlite:PATH" or "redis://HOST:PORT". Throws std::runtime_error with a readable reason.
std::unique_ptr<Storage> openStorage(const std::string& where);

}  // namespace tf::server
