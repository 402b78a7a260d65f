// The engine for scale: Redis through hiredis. The service processes keep nothing, so any number
// of them can share one Redis deployment. Key layout (docs/online.md):
//   account:<custom id>  hash  player -> player id
//   player:<player id>   hash  custom_id (claims the id)
//   names                hash  player id -> display name
//   lbn:{S}              hash  player id -> display name, a copy next to the board of S
//   session:<selector>   hash  player, verifier, expires; a TTL drops it once it has run out
//   lb:{S}               zset  one member per player of statistic S, scored by value
//   lbm:{S}              hash  player id -> that player's member in lb:{S}
//   lbseq:{S}            counter of values reached, for the order among equal values
// Every key of one statistic carries the hash tag {S}, so a statistic's scripts run unchanged on a
// Redis Cluster. A member is "<15 digits: 999999999999999 - reach number>:<player id>": equal
// scores come out of a reversed range in reverse member order, which is then first reached first.
#include <hiredis.h>
#include <openssl/sha.h>

#include <cstdio>
#include <mutex>

#include "storage.h"

namespace tf::server {
namespace {

const char* const kSubmitScript = R"lua(
local cur = redis.call('HGET', KEYS[2], ARGV[1])
local v = tonumber(ARGV[2])
if cur then
  local s = redis.call('ZSCORE', KEYS[1], cur)
  if s and tonumber(s) >= v then return 0 end
  redis.call('ZREM', KEYS[1], cur)
end
local seq = redis.call('INCR', KEYS[3])
local member = string.format('%015d', 999999999999999 - seq) .. ':' .. ARGV[1]
redis.call('ZADD', KEYS[1], v, member)
redis.call('HSET', KEYS[2], ARGV[1], member)
return 1
)lua";

// Read-only, so a replica may run it. Answers {first position, {member, score, ...}, {name, ...}}.
const char* const kAroundScript = R"lua(#!lua flags=no-writes
local m = tonumber(ARGV[2])
local n = redis.call('ZCARD', KEYS[1])
local member = redis.call('HGET', KEYS[2], ARGV[1])
local r = nil
if member then r = redis.call('ZREVRANK', KEYS[1], member) end
local start
if r then
  start = r - math.floor(m / 2)
  if start > n - m then start = n - m end
else
  start = n - m
end
if start < 0 then start = 0 end
local items = redis.call('ZRANGE', KEYS[1], start, start + m - 1, 'REV', 'WITHSCORES')
local ids = {}
for i = 1, #items, 2 do ids[#ids + 1] = string.sub(items[i], 17) end
local names = {}
if #ids > 0 then names = redis.call('HMGET', KEYS[3], unpack(ids)) end
return {start, items, names}
)lua";

constexpr size_t kMemberPrefix = 16;  // 15 digits and ':'

std::string sha1Hex(const std::string& s) {
    unsigned char d[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(s.data()), s.size(), d);
    char out[2 * SHA_DIGEST_LENGTH + 1];
    for (int i = 0; i < SHA_DIGEST_LENGTH; ++i) std::snprintf(out + 2 * i, 3, "%02x", d[i]);
    return out;
}

struct ReplyPtr {
    redisReply* r = nullptr;
    explicit ReplyPtr(void* p) : r(static_cast<redisReply*>(p)) {}
    ~ReplyPtr() {
        if (r) freeReplyObject(r);
    }
    ReplyPtr(ReplyPtr&& o) noexcept : r(o.r) { o.r = nullptr; }
    ReplyPtr(const ReplyPtr&) = delete;
    ReplyPtr& operator=(ReplyPtr&& o) noexcept {
        std::swap(r, o.r);
        return *this;
    }
    redisReply* operator->() const { return r; }
    bool isError() const { return r && r->type == REDIS_REPLY_ERROR; }
    bool isNil() const { return r && r->type == REDIS_REPLY_NIL; }
    std::string str() const { return r && r->str ? std::string(r->str, r->len) : std::string(); }
};

std::string text(const redisReply* r) { return r && r->str ? std::string(r->str, r->len) : std::string(); }

// One pool of connections to one Redis; a connection that failed is dropped, not reused.
class Pool {
public:
    Pool(std::string host, int port) : host_(std::move(host)), port_(port) {}
    ~Pool() {
        for (auto* c : idle_) redisFree(c);
    }

    class Lease {
    public:
        Lease(Pool& p) : pool_(p), c_(p.take()) {}
        ~Lease() { pool_.giveBack(c_, broken_); }
        using Args = std::vector<std::string>;

        ReplyPtr run(const Args& args) {
            append(args);
            return read();
        }
        void append(const Args& args) {
            std::vector<const char*> argv;
            std::vector<size_t> lens;
            for (const auto& a : args) {
                argv.push_back(a.data());
                lens.push_back(a.size());
            }
            if (redisAppendCommandArgv(c_, static_cast<int>(args.size()), argv.data(), lens.data()) !=
                REDIS_OK)
                fail();
        }
        ReplyPtr read() {
            void* reply = nullptr;
            if (redisGetReply(c_, &reply) != REDIS_OK || !reply) fail();
            ReplyPtr r(reply);
            return r;
        }
        // A reply that is an error is a fault of the store, not of the player.
        ReplyPtr checked(const Args& args) {
            ReplyPtr r = run(args);
            if (r.isError()) throw StorageUnavailable("redis: " + r.str());
            return r;
        }
        ReplyPtr script(const std::string& body, const std::string& sha, const Args& keysAndArgs,
                        size_t keys) {
            Args a{"EVALSHA", sha, std::to_string(keys)};
            a.insert(a.end(), keysAndArgs.begin(), keysAndArgs.end());
            ReplyPtr r = run(a);
            if (r.isError() && r.str().rfind("NOSCRIPT", 0) == 0) {
                a[0] = "EVAL";
                a[1] = body;
                r = run(a);
            }
            if (r.isError()) throw StorageUnavailable("redis: " + r.str());
            return r;
        }

    private:
        [[noreturn]] void fail() {
            broken_ = true;
            throw StorageUnavailable(std::string("redis: ") + (c_->errstr[0] ? c_->errstr : "no answer"));
        }
        Pool& pool_;
        redisContext* c_;
        bool broken_ = false;
    };

private:
    redisContext* take() {
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                auto* c = idle_.back();
                idle_.pop_back();
                return c;
            }
        }
        timeval connectTimeout{1, 0}, ioTimeout{2, 0};
        redisContext* c = redisConnectWithTimeout(host_.c_str(), port_, connectTimeout);
        if (!c || c->err) {
            std::string why = c ? c->errstr : "out of memory";
            if (c) redisFree(c);
            throw StorageUnavailable("redis " + host_ + ":" + std::to_string(port_) + ": " + why);
        }
        redisSetTimeout(c, ioTimeout);
        return c;
    }
    void giveBack(redisContext* c, bool broken) {
        if (broken || c->err) {
            redisFree(c);
            return;
        }
        std::lock_guard lock(mutex_);
        idle_.push_back(c);
    }

    std::string host_;
    int port_;
    std::mutex mutex_;
    std::vector<redisContext*> idle_;
};

std::string lbKey(const std::string& s) { return "lb:{" + s + "}"; }
std::string lbmKey(const std::string& s) { return "lbm:{" + s + "}"; }
std::string seqKey(const std::string& s) { return "lbseq:{" + s + "}"; }
std::string namesKey(const std::string& s) { return "lbn:{" + s + "}"; }

class RedisStorage final : public Storage {
public:
    RedisStorage(const std::string& host, int port, const std::string& rhost, int rport)
        : primary_(host, port), replica_(rhost.empty() ? nullptr : std::make_unique<Pool>(rhost, rport)) {
        ping();  // a wrong address is reported at start, not at the first player
    }

    std::optional<Account> logIn(const std::string& customId, bool create, const std::string& candidate,
                                 bool* idTaken) override {
        if (idTaken) *idTaken = false;
        Pool::Lease c(primary_);
        const std::string accountKey = "account:" + customId;
        ReplyPtr found = c.checked({"HGET", accountKey, "player"});
        if (!found.isNil()) return Account{found.str(), name(c, found.str()), false};
        if (!create) return std::nullopt;
        // Claim the player id first, then the device's account; whoever loses a race gives back.
        ReplyPtr claim = c.checked({"HSETNX", "player:" + candidate, "custom_id", customId});
        if (claim->integer == 0) {
            if (idTaken) *idTaken = true;
            return std::nullopt;
        }
        ReplyPtr made = c.checked({"HSETNX", accountKey, "player", candidate});
        if (made->integer == 1) return Account{candidate, std::nullopt, true};
        c.checked({"DEL", "player:" + candidate});
        ReplyPtr winner = c.checked({"HGET", accountKey, "player"});
        return Account{winner.str(), name(c, winner.str()), false};
    }

    void putSession(const std::string& selector, const Session& s) override {
        Pool::Lease c(primary_);
        const std::string key = "session:" + selector;
        c.append({"HSET", key, "player", s.playerId, "verifier", s.verifier, "expires",
                  std::to_string(s.expiresAt)});
        c.append({"EXPIREAT", key, std::to_string(s.expiresAt + kTtlSlack)});
        for (int i = 0; i < 2; ++i)
            if (c.read().isError()) throw StorageUnavailable("redis: cannot store the session");
    }
    std::optional<Session> findSession(const std::string& selector) override {
        Pool::Lease c(primary_);
        ReplyPtr r = c.checked({"HMGET", "session:" + selector, "player", "verifier", "expires"});
        if (r->type != REDIS_REPLY_ARRAY || r->elements != 3 || r->element[0]->type != REDIS_REPLY_STRING ||
            r->element[1]->type != REDIS_REPLY_STRING || r->element[2]->type != REDIS_REPLY_STRING)
            return std::nullopt;
        Session s{text(r->element[0]), text(r->element[1]), 0};
        try {
            s.expiresAt = std::stoll(text(r->element[2]));
        } catch (const std::exception&) {
            return std::nullopt;
        }
        return s;
    }
    void extendSession(const std::string& selector, std::int64_t expiresAt) override {
        Pool::Lease c(primary_);
        const std::string key = "session:" + selector;
        c.append({"HSET", key, "expires", std::to_string(expiresAt)});
        c.append({"EXPIREAT", key, std::to_string(expiresAt + kTtlSlack)});
        for (int i = 0; i < 2; ++i)
            if (c.read().isError()) throw StorageUnavailable("redis: cannot extend the session");
    }
    void purgeSessions(std::int64_t) override {}  // the TTL does it

    void useStatistics(const std::vector<std::string>& statistics) override { statistics_ = statistics; }

    void setDisplayName(const std::string& playerId, const std::string& n) override {
        Pool::Lease c(primary_);
        c.append({"HSET", "names", playerId, n});
        for (const auto& s : statistics_) c.append({"HSET", namesKey(s), playerId, n});
        for (size_t i = 0; i <= statistics_.size(); ++i)
            if (c.read().isError()) throw StorageUnavailable("redis: cannot store the name");
    }

    void submitStatistic(const std::string& statistic, const std::string& playerId,
                         std::int64_t value) override {
        Pool::Lease c(primary_);
        c.script(kSubmitScript, submitSha_,
                 {lbKey(statistic), lbmKey(statistic), seqKey(statistic), playerId, std::to_string(value)},
                 3);
    }

    std::vector<LeaderboardEntry> around(const std::string& statistic, const std::string& playerId,
                                         int max) override {
        Pool::Lease c(replica_ ? *replica_ : primary_);
        ReplyPtr r = c.script(
            kAroundScript, aroundSha_,
            {lbKey(statistic), lbmKey(statistic), namesKey(statistic), playerId, std::to_string(max)}, 3);
        if (r->type != REDIS_REPLY_ARRAY || r->elements != 3 || r->element[1]->type != REDIS_REPLY_ARRAY ||
            r->element[2]->type != REDIS_REPLY_ARRAY)
            throw StorageUnavailable("redis: unexpected leaderboard answer");
        std::int64_t start = r->element[0]->integer;
        const redisReply* items = r->element[1];
        const redisReply* names = r->element[2];
        std::vector<LeaderboardEntry> out;
        Pool::Lease::Args missing{"HMGET", "names"};
        for (size_t i = 0; i + 1 < items->elements; i += 2) {
            std::string member = text(items->element[i]);
            LeaderboardEntry e;
            e.position = start + static_cast<std::int64_t>(out.size());
            e.playerId = member.size() > kMemberPrefix ? member.substr(kMemberPrefix) : member;
            e.value = static_cast<std::int64_t>(std::stod(text(items->element[i + 1])));
            size_t k = i / 2;
            if (k < names->elements && names->element[k]->type == REDIS_REPLY_STRING)
                e.displayName = text(names->element[k]);
            else
                missing.push_back(e.playerId);
            out.push_back(std::move(e));
        }
        // A name set before its statistic was configured has no copy by the board: the names
        // hash has it.
        if (missing.size() > 2) {
            ReplyPtr n = c.checked(missing);
            size_t j = 0;
            for (auto& e : out) {
                if (e.displayName) continue;
                if (n->type == REDIS_REPLY_ARRAY && j < n->elements &&
                    n->element[j]->type == REDIS_REPLY_STRING)
                    e.displayName = text(n->element[j]);
                ++j;
            }
        }
        return out;
    }

    void ping() override {
        Pool::Lease c(primary_);
        c.checked({"PING"});
        if (replica_) {
            Pool::Lease r(*replica_);
            r.checked({"PING"});
        }
    }

    // Pipelined in batches: a million players take seconds, not minutes.
    void seed(const std::string& statistic, const std::vector<SeedPlayer>& players) override {
        Pool::Lease c(primary_);
        ReplyPtr last = c.checked({"INCRBY", seqKey(statistic), std::to_string(players.size())});
        long long seq = last->integer - static_cast<long long>(players.size());
        const size_t batch = 500;
        for (size_t from = 0; from < players.size(); from += batch) {
            size_t to = std::min(players.size(), from + batch);
            Pool::Lease::Args zadd{"ZADD", lbKey(statistic)}, lbm{"HSET", lbmKey(statistic)},
                names{"HSET", "names"}, boardNames{"HSET", namesKey(statistic)};
            size_t sent = 0;
            for (size_t i = from; i < to; ++i) {
                const SeedPlayer& p = players[i];
                char prefix[24];
                std::snprintf(prefix, sizeof prefix, "%015lld:", 999999999999999LL - ++seq);
                std::string member = prefix + p.playerId;
                zadd.push_back(std::to_string(p.value));
                zadd.push_back(member);
                lbm.push_back(p.playerId);
                lbm.push_back(member);
                names.push_back(p.playerId);
                names.push_back(p.displayName);
                boardNames.push_back(p.playerId);
                boardNames.push_back(p.displayName);
                c.append({"HSET", "account:" + p.customId, "player", p.playerId});
                c.append({"HSET", "player:" + p.playerId, "custom_id", p.customId});
                sent += 2;
            }
            c.append(zadd);
            c.append(lbm);
            c.append(names);
            c.append(boardNames);
            sent += 4;
            for (size_t i = 0; i < sent; ++i)
                if (c.read().isError()) throw StorageUnavailable("redis: seeding failed");
        }
    }

private:
    static constexpr std::int64_t kTtlSlack = 3600;  // the stored expiry decides; the TTL only tidies up

    std::optional<std::string> name(Pool::Lease& c, const std::string& playerId) {
        ReplyPtr n = c.checked({"HGET", "names", playerId});
        if (n.isNil()) return std::nullopt;
        return n.str();
    }

    Pool primary_;
    std::unique_ptr<Pool> replica_;
    std::vector<std::string> statistics_;
    const std::string submitSha_ = sha1Hex(kSubmitScript);
    const std::string aroundSha_ = sha1Hex(kAroundScript);
};

}  // namespace

std::string redisAroundScriptSha() { return sha1Hex(kAroundScript); }

std::unique_ptr<Storage> openRedisStorage(const std::string& host, int port, const std::string& rhost,
                                          int rport) {
    return std::make_unique<RedisStorage>(host, port, rhost, rport);
}

}  // namespace tf::server
