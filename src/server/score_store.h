#pragma once
// Song scores and the boards made of them. A score comes in with its replay and waits, pending,
// until a verifier (tilefall-verify, which plays the replay again) decides it; only accepted scores
// reach a song's board, best per player, ties to whoever reached the score first. The queue of
// scores to verify lives in the store, so any number of verifiers share it: on SQLite a jobs
// table with leases, on Redis a stream with a consumer group whose entries a dead verifier leaves
// behind are claimed again (XAUTOCLAIM). A score is decided once, whoever decides it.
//
// Includes nothing of the game: a replay is bytes to it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tf::server {

struct ScoreClaim {
    std::string playerId;
    std::string song;  // a song's name on the boards, as the game sends it ("0", "3")
    std::string mode;  // "classic" or "song"
    std::int64_t score = 0;
    std::string replay;  // the replay file, as the game kept it
};

enum class ScoreState { Pending, Accepted, Refused };
const char* stateName(ScoreState s);

struct ScoreRecord {
    std::string id;
    ScoreClaim claim;
    ScoreState state = ScoreState::Pending;
    std::string reason;  // why it was refused
};

// A score handed to one verifier, for as long as its lease runs.
struct ScoreJob {
    std::string id;
    std::string lease;  // names this hand-over when the verdict comes back
    ScoreClaim claim;
};

// What the queue holds now and what verifiers decided, as the store counts them: every verifier
// process's verdicts, not only those one service saw.
struct ScoreCounts {
    std::int64_t pending = 0;
    std::int64_t accepted = 0, refused = 0;
};

struct SongBoardEntry {
    std::int64_t position = 0;
    std::string playerId;
    std::optional<std::string> displayName;
    std::int64_t score = 0;
};

class ScoreStore {
public:
    virtual ~ScoreStore() = default;

    // Keeps the score as pending and queues it for a verifier; returns its id.
    virtual std::string add(const ScoreClaim& claim) = 0;
    virtual std::optional<ScoreRecord> find(const std::string& id) = 0;

    // The next score to verify, for `verifier`: one queued and never handed out, or one whose
    // verifier held it longer than `leaseSeconds` without a verdict (it died, or hangs). Every
    // verifier of a store takes with the same lease.
    virtual std::optional<ScoreJob> take(const std::string& verifier, int leaseSeconds) = 0;
    // The verdict on a job. True when this call decided the score; false when it was decided
    // already (a verifier whose lease ran out and whose job went to another).
    virtual bool decide(const ScoreJob& job, bool accepted, const std::string& reason) = 0;

    // The best `max` of a song's board, and `max` centred on the player (the bottom of the board
    // for a player with no accepted score).
    virtual std::vector<SongBoardEntry> top(const std::string& song, const std::string& mode, int max) = 0;
    virtual std::vector<SongBoardEntry> around(const std::string& song, const std::string& mode,
                                               const std::string& playerId, int max) = 0;

    virtual ScoreCounts counts() = 0;
};

std::unique_ptr<ScoreStore> openSqliteScoreStore(const std::string& path);
std::unique_ptr<ScoreStore> openRedisScoreStore(const std::string& host, int port);
// Through the current primary of `master` as the sentinels (host, port) know it, followed through
// failovers; a score is taken only once a replica holds it.
std::unique_ptr<ScoreStore> openRedisSentinelScoreStore(
    const std::vector<std::pair<std::string, int>>& sentinels, const std::string& master);
// "sqlite:PATH", "redis://HOST:PORT" or "redis-sentinel://...", as openStorage takes them.
std::unique_ptr<ScoreStore> openScoreStore(const std::string& where);

}  // namespace tf::server
