// Song scores on Redis: each score a hash, the queue a stream read by the consumer group
// "verifiers", each song's board a sorted set of accepted bests. A verifier reads new entries with
// XREADGROUP; one held past its lease (its verifier died or hangs) is claimed by the next with
// XAUTOCLAIM. The verdict is one script: it checks that the entry is still this verifier's and the
// score still pending, records the verdict, moves the board and acknowledges the entry, so a score
// is decided once whatever dies when.
//
// Key layout (docs/online.md):
//   {scores}:seq                counter of score ids
//   {scores}:score:<id>         hash  player, song, mode, score, replay, state (0 pending,
//                               1 accepted, 2 refused), reason
//   {scores}:queue              stream of {id}, consumer group "verifiers"
//   {scores}:board:<mode>:<song> zset player id -> value * 2^22 + (2^22 - 1 - reach order mod 2^22)
//   {scores}:reach              counter of bests reached, for the order among equal scores
//   {scores}:decided            hash  accepted, refused: verdicts counted as they are made
// The verdict touches the queue, a score and its board at once, and the queue is one stream, so
// every key carries the one hash tag {scores}: on a Cluster the song scores live in one slot, and
// the scripts run there unchanged. A board's score puts higher scores first and, among equal ones,
// whoever reached it first (a double holds 31 + 22 bits exactly).
//
// A store written before the hash tag (score:<id>, scores:queue, songboard:<mode>:<song>,
// scores:seq, songboard:seq, scores:decided) is moved over when the store opens. Only a Redis
// without slots can hold one: on a Cluster the earlier layout's transaction and verdict spanned
// slots and were refused.
#include <openssl/sha.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "redis_topology.h"
#include "score_store.h"

namespace tf::server {
namespace {

const char* const kQueue = "{scores}:queue";
const char* const kGroup = "verifiers";
const char* const kSeq = "{scores}:seq";
const char* const kReach = "{scores}:reach";
// How many scores verifiers accepted and refused, counted by the verdict that decides each.
const char* const kDecided = "{scores}:decided";
constexpr double kReachSlots = 4194304;  // 2^22

std::string scoreKey(const std::string& id) { return "{scores}:score:" + id; }
std::string boardKey(const std::string& song, const std::string& mode) {
    return "{scores}:board:" + mode + ":" + song;
}

// "#!lua": a Redis out of memory (-OOM) or a read-only replica refuses the whole script before it
// runs, where one without it would run up to its first refused write, and an entry acknowledged
// without its verdict would leave the score pending with no one to decide it.
const char* const kDecideScript = R"lua(#!lua
local pending = redis.call('XPENDING', KEYS[2], 'verifiers', ARGV[1], ARGV[1], 1)
if #pending == 0 or pending[1][2] ~= ARGV[2] then return 0 end
redis.call('XACK', KEYS[2], 'verifiers', ARGV[1])
redis.call('XDEL', KEYS[2], ARGV[1])
if redis.call('HGET', KEYS[1], 'state') ~= '0' then return 0 end
redis.call('HSET', KEYS[1], 'state', ARGV[3], 'reason', ARGV[4])
redis.call('HINCRBY', KEYS[5], ARGV[3] == '1' and 'accepted' or 'refused', 1)
if ARGV[3] == '1' then
  local score = tonumber(ARGV[6])
  local old = redis.call('ZSCORE', KEYS[3], ARGV[5])
  if not old or math.floor(tonumber(old) / 4194304) < score then
    local reach = redis.call('INCR', KEYS[4]) % 4194304
    redis.call('ZADD', KEYS[3], score * 4194304 + (4194303 - reach), ARGV[5])
  end
end
return 1
)lua";

// Moving the earlier layout over, in three steps that each may run again (a start that died half
// way, or two starting at once) and run only on a Redis without slots, where a script may reach
// keys it did not declare.
//
// First the counters, so that a score taken meanwhile gets an id past the earlier ones. Answers
// the earlier last id. KEYS: earlier ids, ids, earlier reach, reach.
const char* const kCarryCountersScript = R"lua(
local function atLeast(to, from)
  local v = tonumber(redis.call('GET', from) or '0')
  if tonumber(redis.call('GET', to) or '0') < v then redis.call('SET', to, v) end
end
atLeast(KEYS[2], KEYS[1])
atLeast(KEYS[4], KEYS[3])
return tonumber(redis.call('GET', KEYS[1]) or '0')
)lua";

// Then the scores with ids ARGV[1] to ARGV[2], and with the first accepted one of a board the
// board, merged into any the new layout began meanwhile (each player's higher entry kept).
const char* const kCarryScoresScript = R"lua(
for id = tonumber(ARGV[1]), tonumber(ARGV[2]) do
  local from = 'score:' .. id
  local to = '{scores}:score:' .. id
  if redis.call('EXISTS', from) == 1 and redis.call('EXISTS', to) == 0 then
    local f = redis.call('HMGET', from, 'song', 'mode', 'state')
    if f[3] == '1' and f[1] and f[2] then
      local board = 'songboard:' .. f[2] .. ':' .. f[1]
      if redis.call('EXISTS', board) == 1 then
        local into = '{scores}:board:' .. f[2] .. ':' .. f[1]
        redis.call('ZUNIONSTORE', into, 2, into, board, 'AGGREGATE', 'MAX')
        redis.call('DEL', board)
      end
    end
    redis.call('RENAME', from, to)
  end
end
return 1
)lua";

// Last the queue, with its consumer group and the entries verifiers hold, unless the new layout
// has one already: then each score still waiting joins the end of it. The verdicts counted join
// the new counts. The earlier counters go last, the mark that nothing is left to move. KEYS:
// earlier queue, queue, earlier ids, earlier reach, earlier verdict counts, verdict counts.
const char* const kCarryQueueScript = R"lua(
if redis.call('EXISTS', KEYS[1]) == 1 then
  if redis.call('EXISTS', KEYS[2]) == 0 then
    redis.call('RENAME', KEYS[1], KEYS[2])
  else
    for _, entry in ipairs(redis.call('XRANGE', KEYS[1], '-', '+')) do
      local kv = entry[2]
      for i = 1, #kv - 1, 2 do
        if kv[i] == 'id' then redis.call('XADD', KEYS[2], '*', 'id', kv[i + 1]) end
      end
    end
    redis.call('DEL', KEYS[1])
  end
end
for _, counted in ipairs({'accepted', 'refused'}) do
  local n = tonumber(redis.call('HGET', KEYS[5], counted) or '0')
  if n > 0 then redis.call('HINCRBY', KEYS[6], counted, n) end
end
redis.call('DEL', KEYS[5], KEYS[3], KEYS[4])
return 1
)lua";

std::string sha1Of(const std::string& s) {
    unsigned char d[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(s.data()), s.size(), d);
    char out[2 * SHA_DIGEST_LENGTH + 1];
    for (int i = 0; i < SHA_DIGEST_LENGTH; ++i) std::snprintf(out + 2 * i, 3, "%02x", d[i]);
    return out;
}

class RedisScoreStore final : public ScoreStore {
public:
    explicit RedisScoreStore(std::unique_ptr<RedisTopology> topology)
        : topology_(std::move(topology)), confirmWrites_(topology_->viaSentinel()) {
        RedisPool::Lease c(primary());
        ReplyPtr info = c.checked({"INFO", "cluster"});
        if (info.str().find("cluster_enabled:1") == std::string::npos) carryEarlierLayout(c);
        ReplyPtr made = c.run({"XGROUP", "CREATE", kQueue, kGroup, "0", "MKSTREAM"});
        if (made.isError() && made.str().rfind("BUSYGROUP", 0) != 0) c.refused(made.str());
    }

    std::string add(const ScoreClaim& s) override {
        RedisPool::Lease c(primary());
        const std::string id = std::to_string(c.checked({"INCR", kSeq})->integer);
        c.transaction({{"HSET", scoreKey(id), "player", s.playerId, "song", s.song, "mode", s.mode, "score",
                        std::to_string(s.score), "replay", s.replay, "state", "0", "reason", ""},
                       {"XADD", kQueue, "*", "id", id}});
        // Behind Sentinel a score is taken only once a replica holds it: an id a failover lost
        // would leave the player waiting on a score no one will ever decide.
        if (confirmWrites_) c.replicated(1, kConfirmMs);
        return id;
    }

    std::optional<ScoreRecord> find(const std::string& id) override {
        if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        RedisPool::Lease c(primary());
        auto fields = record(c, id);
        if (!fields) return std::nullopt;
        return fields;
    }

    std::optional<ScoreJob> take(const std::string& verifier, int leaseSeconds) override {
        RedisPool::Lease c(primary());
        // A dead verifier's entry first: it has waited longest.
        ReplyPtr claimed = c.checked({"XAUTOCLAIM", kQueue, kGroup, verifier,
                                      std::to_string(leaseSeconds * 1000), "0-0", "COUNT", "1"});
        const redisReply* entry = nullptr;
        if (claimed->type == REDIS_REPLY_ARRAY && claimed->elements >= 2 &&
            claimed->element[1]->type == REDIS_REPLY_ARRAY && claimed->element[1]->elements > 0)
            entry = claimed->element[1]->element[0];
        ReplyPtr fresh(nullptr);
        if (!entry) {
            fresh =
                c.checked({"XREADGROUP", "GROUP", kGroup, verifier, "COUNT", "1", "STREAMS", kQueue, ">"});
            if (fresh->type == REDIS_REPLY_ARRAY && fresh->elements > 0) {
                const redisReply* stream = fresh->element[0];
                if (stream->type == REDIS_REPLY_ARRAY && stream->elements == 2 &&
                    stream->element[1]->type == REDIS_REPLY_ARRAY && stream->element[1]->elements > 0)
                    entry = stream->element[1]->element[0];
            }
        }
        if (!entry) return std::nullopt;
        if (entry->type != REDIS_REPLY_ARRAY || entry->elements != 2 ||
            entry->element[1]->type != REDIS_REPLY_ARRAY)
            throw StorageUnavailable("redis: unexpected queue entry");
        const std::string entryId = replyText(entry->element[0]);
        std::string id;
        const redisReply* kv = entry->element[1];
        for (size_t i = 0; i + 1 < kv->elements; i += 2)
            if (replyText(kv->element[i]) == "id") id = replyText(kv->element[i + 1]);
        auto r = record(c, id);
        if (!r) {
            // A score without its record can never be decided: let it go.
            c.checked({"XACK", kQueue, kGroup, entryId});
            return std::nullopt;
        }
        return ScoreJob{id, entryId + " " + verifier, r->claim};
    }

    bool decide(const ScoreJob& job, bool accepted, const std::string& reason) override {
        const auto space = job.lease.find(' ');
        if (space == std::string::npos) return false;
        RedisPool::Lease c(primary());
        ReplyPtr r =
            c.script(kDecideScript, decideSha_,
                     {scoreKey(job.id), kQueue, boardKey(job.claim.song, job.claim.mode), kReach, kDecided,
                      job.lease.substr(0, space), job.lease.substr(space + 1), accepted ? "1" : "2",
                      accepted ? "" : reason, job.claim.playerId, std::to_string(job.claim.score)},
                     5);
        return r->type == REDIS_REPLY_INTEGER && r->integer == 1;
    }

    std::vector<SongBoardEntry> top(const std::string& song, const std::string& mode, int max) override {
        RedisPool::Lease c(primary());
        return window(c, boardKey(song, mode), 0, max);
    }

    std::vector<SongBoardEntry> around(const std::string& song, const std::string& mode,
                                       const std::string& playerId, int max) override {
        RedisPool::Lease c(primary());
        const std::string key = boardKey(song, mode);
        ReplyPtr n = c.checked({"ZCARD", key});
        ReplyPtr rank = c.checked({"ZREVRANK", key, playerId});
        const std::int64_t count = n->integer;
        const std::int64_t mine = rank.isNil() ? count : rank->integer;
        return window(c, key, aroundWindowStart(mine, count, max), max);
    }

    ScoreCounts counts() override {
        RedisPool::Lease c(primary());
        ScoreCounts out;
        // A verdict deletes its entry, so the stream holds exactly the scores still to decide.
        out.pending = c.checked({"XLEN", kQueue})->integer;
        ReplyPtr d = c.checked({"HMGET", kDecided, "accepted", "refused"});
        if (d->type == REDIS_REPLY_ARRAY && d->elements == 2) {
            out.accepted = std::strtoll(replyText(d->element[0]).c_str(), nullptr, 10);
            out.refused = std::strtoll(replyText(d->element[1]).c_str(), nullptr, 10);
        }
        return out;
    }

private:
    std::optional<ScoreRecord> record(RedisPool::Lease& c, const std::string& id) {
        ReplyPtr r = c.checked(
            {"HMGET", scoreKey(id), "player", "song", "mode", "score", "replay", "state", "reason"});
        if (r->type != REDIS_REPLY_ARRAY || r->elements != 7 || r->element[0]->type == REDIS_REPLY_NIL)
            return std::nullopt;
        auto f = [&](size_t i) { return replyText(r->element[i]); };
        ScoreRecord out;
        out.id = id;
        out.claim = {f(0), f(1), f(2), std::strtoll(f(3).c_str(), nullptr, 10), f(4)};
        const std::string state = f(5);
        out.state = state == "1"   ? ScoreState::Accepted
                    : state == "2" ? ScoreState::Refused
                                   : ScoreState::Pending;
        out.reason = f(6);
        return out;
    }

    std::vector<SongBoardEntry> window(RedisPool::Lease& c, const std::string& key, std::int64_t start,
                                       int max) {
        ReplyPtr r = c.checked(
            {"ZRANGE", key, std::to_string(start), std::to_string(start + max - 1), "REV", "WITHSCORES"});
        std::vector<SongBoardEntry> out;
        if (r->type != REDIS_REPLY_ARRAY) return out;
        RedisPool::Lease::Args names{"HMGET", "names"};
        for (size_t i = 0; i + 1 < r->elements; i += 2) {
            const double composite = std::strtod(replyText(r->element[i + 1]).c_str(), nullptr);
            out.push_back({start + std::int64_t(out.size()), replyText(r->element[i]), std::nullopt,
                           std::int64_t(std::floor(composite / kReachSlots))});
            names.push_back(out.back().playerId);
        }
        if (out.empty()) return out;
        ReplyPtr n = c.checked(names);
        for (size_t i = 0; n->type == REDIS_REPLY_ARRAY && i < out.size() && i < n->elements; ++i)
            if (n->element[i]->type == REDIS_REPLY_STRING) out[i].displayName = replyText(n->element[i]);
        return out;
    }

    // See the top of the file. A store that never held the earlier layout costs one EXISTS.
    void carryEarlierLayout(RedisPool::Lease& c) {
        if (c.checked({"EXISTS", "scores:seq"})->integer == 0) return;
        const long long last =
            c.checked({"EVAL", kCarryCountersScript, "4", "scores:seq", kSeq, "songboard:seq", kReach})
                ->integer;
        constexpr long long kBatch = 1000;  // a short stall of the node per step, however many scores
        for (long long from = 1; from <= last; from += kBatch)
            c.checked({"EVAL", kCarryScoresScript, "0", std::to_string(from),
                       std::to_string(std::min(last, from + kBatch - 1))});
        c.checked({"EVAL", kCarryQueueScript, "6", "scores:queue", kQueue, "scores:seq", "songboard:seq",
                   "scores:decided", kDecided});
    }

    RedisPool& primary() { return topology_->primary(); }

    static constexpr int kConfirmMs = 1000;  // as long as the service's other updates wait

    std::unique_ptr<RedisTopology> topology_;
    const bool confirmWrites_;
    const std::string decideSha_ = sha1Of(kDecideScript);
};

}  // namespace

std::unique_ptr<ScoreStore> openRedisScoreStore(const std::string& host, int port) {
    return std::make_unique<RedisScoreStore>(
        std::make_unique<RedisTopology>(RedisAddress{host, port}, std::nullopt));
}

std::unique_ptr<ScoreStore> openRedisSentinelScoreStore(
    const std::vector<std::pair<std::string, int>>& sentinels, const std::string& master) {
    std::vector<RedisAddress> at;
    for (const auto& [host, port] : sentinels) at.push_back(RedisAddress{host, port});
    return std::make_unique<RedisScoreStore>(std::make_unique<RedisTopology>(std::move(at), master));
}

}  // namespace tf::server
