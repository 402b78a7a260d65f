// Song scores on Redis: each score a hash (score:ID), the queue a stream (scores:queue) read by the
// consumer group "verifiers", each song's board a sorted set of accepted bests. A verifier reads
// new entries with XREADGROUP; one held past its lease (its verifier died or hangs) is claimed by
// the next with XAUTOCLAIM. The verdict is one script: it checks that the entry is still this
// verifier's and the score still pending, records the verdict, moves the board and acknowledges
// the entry, so a score is decided once whatever dies when.
//
// A board's score is value * 2^22 + (2^22 - 1 - reach order mod 2^22): higher scores first, and
// among equal ones whoever reached it first (a double holds 31 + 22 bits exactly). Not for Redis
// Cluster: the verdict touches keys of several slots.
#include <openssl/sha.h>

#include <cmath>
#include <cstdio>

#include "redis_pool.h"
#include "score_store.h"

namespace tf::server {
namespace {

const char* const kQueue = "scores:queue";
const char* const kGroup = "verifiers";
// How many scores verifiers accepted and refused, counted by the verdict that decides each.
const char* const kDecided = "scores:decided";
constexpr double kReachSlots = 4194304;  // 2^22

std::string boardKey(const std::string& song, const std::string& mode) { return "songboard:" + mode + ":" + song; }

const char* const kDecideScript = R"lua(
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

std::string sha1Of(const std::string& s) {
    unsigned char d[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(s.data()), s.size(), d);
    char out[2 * SHA_DIGEST_LENGTH + 1];
    for (int i = 0; i < SHA_DIGEST_LENGTH; ++i) std::snprintf(out + 2 * i, 3, "%02x", d[i]);
    return out;
}

class RedisScoreStore final : public ScoreStore {
public:
    RedisScoreStore(const std::string& host, int port) : pool_(RedisAddress{host, port}) {
        RedisPool::Lease c(pool_);
        ReplyPtr made = c.run({"XGROUP", "CREATE", kQueue, kGroup, "0", "MKSTREAM"});
        if (made.isError() && made.str().rfind("BUSYGROUP", 0) != 0) c.refused(made.str());
    }

    std::string add(const ScoreClaim& s) override {
        RedisPool::Lease c(pool_);
        const std::string id = std::to_string(c.checked({"INCR", "scores:seq"})->integer);
        c.transaction({{"HSET", "score:" + id, "player", s.playerId, "song", s.song, "mode", s.mode, "score",
                        std::to_string(s.score), "replay", s.replay, "state", "0", "reason", ""},
                       {"XADD", kQueue, "*", "id", id}});
        return id;
    }

    std::optional<ScoreRecord> find(const std::string& id) override {
        if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        RedisPool::Lease c(pool_);
        auto fields = record(c, id);
        if (!fields) return std::nullopt;
        return fields;
    }

    std::optional<ScoreJob> take(const std::string& verifier, int leaseSeconds) override {
        RedisPool::Lease c(pool_);
        // A dead verifier's entry first: it has waited longest.
        ReplyPtr claimed = c.checked({"XAUTOCLAIM", kQueue, kGroup, verifier, std::to_string(leaseSeconds * 1000),
                                      "0-0", "COUNT", "1"});
        const redisReply* entry = nullptr;
        if (claimed->type == REDIS_REPLY_ARRAY && claimed->elements >= 2 &&
            claimed->element[1]->type == REDIS_REPLY_ARRAY && claimed->element[1]->elements > 0)
            entry = claimed->element[1]->element[0];
        ReplyPtr fresh(nullptr);
        if (!entry) {
            fresh = c.checked({"XREADGROUP", "GROUP", kGroup, verifier, "COUNT", "1", "STREAMS", kQueue, ">"});
            if (fresh->type == REDIS_REPLY_ARRAY && fresh->elements > 0) {
                const redisReply* stream = fresh->element[0];
                if (stream->type == REDIS_REPLY_ARRAY && stream->elements == 2 &&
                    stream->element[1]->type == REDIS_REPLY_ARRAY && stream->element[1]->elements > 0)
                    entry = stream->element[1]->element[0];
            }
        }
        if (!entry) return std::nullopt;
        if (entry->type != REDIS_REPLY_ARRAY || entry->elements != 2 || entry->element[1]->type != REDIS_REPLY_ARRAY)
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
        RedisPool::Lease c(pool_);
        ReplyPtr r =
            c.script(kDecideScript, decideSha_,
                     {"score:" + job.id, kQueue, boardKey(job.claim.song, job.claim.mode), "songboard:seq",
                      kDecided, job.lease.substr(0, space), job.lease.substr(space + 1), accepted ? "1" : "2",
                      accepted ? "" : reason, job.claim.playerId, std::to_string(job.claim.score)},
                     5);
        return r->type == REDIS_REPLY_INTEGER && r->integer == 1;
    }

    std::vector<SongBoardEntry> top(const std::string& song, const std::string& mode, int max) override {
        RedisPool::Lease c(pool_);
        return window(c, boardKey(song, mode), 0, max);
    }

    std::vector<SongBoardEntry> around(const std::string& song, const std::string& mode, const std::string& playerId,
                                       int max) override {
        RedisPool::Lease c(pool_);
        const std::string key = boardKey(song, mode);
        ReplyPtr n = c.checked({"ZCARD", key});
        ReplyPtr rank = c.checked({"ZREVRANK", key, playerId});
        const std::int64_t count = n->integer;
        const std::int64_t mine = rank.isNil() ? count : rank->integer;
        return window(c, key, aroundWindowStart(mine, count, max), max);
    }

    ScoreCounts counts() override {
        RedisPool::Lease c(pool_);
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
        ReplyPtr r = c.checked({"HMGET", "score:" + id, "player", "song", "mode", "score", "replay", "state", "reason"});
        if (r->type != REDIS_REPLY_ARRAY || r->elements != 7 || r->element[0]->type == REDIS_REPLY_NIL)
            return std::nullopt;
        auto f = [&](size_t i) { return replyText(r->element[i]); };
        ScoreRecord out;
        out.id = id;
        out.claim = {f(0), f(1), f(2), std::strtoll(f(3).c_str(), nullptr, 10), f(4)};
        const std::string state = f(5);
        out.state = state == "1" ? ScoreState::Accepted : state == "2" ? ScoreState::Refused : ScoreState::Pending;
        out.reason = f(6);
        return out;
    }

    std::vector<SongBoardEntry> window(RedisPool::Lease& c, const std::string& key, std::int64_t start, int max) {
        ReplyPtr r = c.checked({"ZRANGE", key, std::to_string(start), std::to_string(start + max - 1), "REV",
                                "WITHSCORES"});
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

    RedisPool pool_;
    const std::string decideSha_ = sha1Of(kDecideScript);
};

}  // namespace

std::unique_ptr<ScoreStore> openRedisScoreStore(const std::string& host, int port) {
    return std::make_unique<RedisScoreStore>(host, port);
}

}  // namespace tf::server
