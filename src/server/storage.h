#pragma once
// The one storage interface of the game-backend service. Two engines implement it: SQLite (one
// file, the embedded default) and Redis (for a fleet of service processes). The service validates
// everything before it gets here; engines only store and rank.
//
// Every engine failure that means "the store cannot answer now" is a StorageUnavailable, which the
// service turns into 503.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tf::server {

struct StorageUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The file of a store is damaged or not laid out as one: nothing it holds can be trusted, and
// opening it again will fail the same way. The caller decides whether to set it aside.
struct StoreDamaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Account {
    std::string playerId;
    std::optional<std::string> displayName;
    bool created = false;  // made by this call
};

struct Session {
    std::string playerId;
    std::string verifier;        // the full ticket hash, compared by the service in constant time
    std::int64_t expiresAt = 0;  // unix seconds
};

struct LeaderboardEntry {
    std::int64_t position = 0;
    std::string playerId;
    std::optional<std::string> displayName;
    std::int64_t value = 0;
};

// A session and the window around its player, read together (see Storage::aroundSession).
struct SessionWindow {
    std::optional<Session> session;
    std::vector<LeaderboardEntry> entries;  // empty when there is no session
    // The session was read from a replica, which may not have it yet, or only an older expiry:
    // a refusal must be confirmed on the primary.
    bool fromReplica = false;
};

// How a player's statistic has risen: the highest value accepted, and when the service last took
// a value from the player (the service refuses rises faster than the game pays, gold_pace.h).
struct StatisticPace {
    std::int64_t value = 0;
    std::int64_t at = 0;  // unix seconds
};

// One seeded player for benchmarks: an account with a name and one statistic value.
struct SeedPlayer {
    std::string customId;
    std::string playerId;
    std::string displayName;
    std::int64_t value = 0;
};

// What an operator watches of an engine's connections: those it opened and those it dropped
// because they failed (each one dropped is opened again by the next request that needs it).
struct StoreCounters {
    std::uint64_t connectionsOpened = 0;
    std::uint64_t connectionsDropped = 0;
};

class Storage {
public:
    virtual ~Storage() = default;

    // The account of customId, or nullopt when there is none and create is false. A new account
    // takes candidatePlayerId; if another account already holds that id, the engine returns
    // nullopt with *idTaken set so the service can draw another.
    virtual std::optional<Account> logIn(const std::string& customId, bool create,
                                         const std::string& candidatePlayerId, bool* idTaken) = 0;
    virtual void putSession(const std::string& selector, const Session& session) = 0;
    virtual std::optional<Session> findSession(const std::string& selector) = 0;
    virtual void extendSession(const std::string& selector, std::int64_t expiresAt) = 0;
    // Drops sessions that ran out before `now` (engines whose store expires keys may do nothing).
    virtual void purgeSessions(std::int64_t now) = 0;

    virtual void setDisplayName(const std::string& playerId, const std::string& name) = 0;
    // Keeps the highest value ("max"); a value that only equals the kept one changes nothing, so
    // the player keeps their place among equals.
    virtual void submitStatistic(const std::string& statistic, const std::string& playerId,
                                 std::int64_t value) = 0;
    virtual std::optional<StatisticPace> pace(const std::string& statistic, const std::string& playerId) = 0;
    virtual void putPace(const std::string& statistic, const std::string& playerId,
                         const StatisticPace& pace) = 0;
    // Up to `max` entries centred on the player, positions from 0, highest value first, equal
    // values in the order they were reached. A player with no value sees the bottom of the board.
    virtual std::vector<LeaderboardEntry> around(const std::string& statistic, const std::string& playerId,
                                                 int max) = 0;
    // The session of `selector` and the window around its player in one go, for engines that can
    // read both in one trip to the store. It decides nothing: the caller checks the verifier and
    // the expiry before it shows any entry, and drops the entries of a session it refuses.
    virtual SessionWindow aroundSession(const std::string& statistic, const std::string& selector, int max) {
        SessionWindow w;
        w.session = findSession(selector);
        if (w.session) w.entries = around(statistic, w.session->playerId, max);
        return w;
    }

    // The first `count` entries of the board, positions from 0: what anyone may see of it.
    virtual std::vector<LeaderboardEntry> top(const std::string& statistic, int count) = 0;
    // Up to `limit` players whose display name is `name`, ignoring the case of ASCII letters,
    // the longest-known first. Names are not unique, so a search may find several.
    virtual std::vector<std::string> playersNamed(const std::string& name, int limit) = 0;

    // The statistics the service accepts, told once before any request. An engine may keep a
    // copy of each player's name next to each board (Redis does, to read a window in one trip).
    virtual void useStatistics(const std::vector<std::string>&) {}

    // The engine's name as metrics label it, and its connection counts so far.
    virtual std::string engine() const = 0;
    virtual StoreCounters counters() const { return {}; }

    virtual void ping() = 0;
    virtual void seed(const std::string& statistic, const std::vector<SeedPlayer>& players) = 0;
};

// The window of `max` entries around rank `rank` on a board of `count`: the first position shown.
inline std::int64_t aroundWindowStart(std::int64_t rank, std::int64_t count, int max) {
    std::int64_t start = rank - max / 2;
    if (start > count - max) start = count - max;
    if (start < 0) start = 0;
    return start;
}

// How much of the file is read on open to find damage. The whole check also compares every index
// with its table (a flipped bit in a key shows only there) and takes seconds a million players
// (18.7 s against 1.1 s, measured in docs/online.md): whole for the game's own small file, quick
// for a server's.
enum class StoreCheck { Quick, Whole };
std::unique_ptr<Storage> openSqliteStorage(const std::string& path, StoreCheck check = StoreCheck::Quick);
std::unique_ptr<Storage> openRedisStorage(const std::string& host, int port,
                                          const std::string& replicaHost = "", int replicaPort = 0);
// The primary and the replicas of `master` as the sentinels (host, port) know them, followed
// through failovers; every update is acknowledged only once a replica holds it.
std::unique_ptr<Storage> openRedisSentinelStorage(const std::vector<std::pair<std::string, int>>& sentinels,
                                                  const std::string& master);
// The SHA-1 of the Redis engine's around-player script, session and window in one (loaded by its
// first use), for redis-benchmark runs of the same command. KEYS: session:<selector>, lb:{S},
// lbm:{S}; ARGV: max.
std::string redisAroundScriptSha();

}  // namespace tf::server
