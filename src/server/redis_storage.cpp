// The engine for scale: Redis through hiredis. The service processes keep nothing, so any number
// of them can share one Redis deployment. Key layout (docs/online.md):
//   account:<custom id>  hash  player -> player id
//   player:<player id>   hash  custom_id (claims the id)
//   names                hash  player id -> display name
//   named:<name>         set   the players who chose that name, ASCII letters lowered, for the
//                              public page's search (a stale member is checked against names)
//   lbn:{S}              hash  player id -> display name, the copy next to the board of S
//   session:<selector>   hash  player, verifier, expires; a TTL drops it once it has run out
//   lb:{S}               zset  one member per player of statistic S, scored by value
//                              member "<15 digits>:<player id>:<value>:<display name from lbn:{S}>"
//   lbm:{S}              hash  player id -> that player's member in lb:{S}
//   lbseq:{S}            counter of values reached, for the order among equal values
// Every key of one statistic carries the hash tag {S}, so a statistic's scripts touch one hash slot
// and run unchanged on a Redis Cluster. The 15 digits of a member are 999999999999999 - reach number: equal
// scores come out of a reversed range in reverse member order, which is then first reached first. The value
// and the name in the member spare a window read its scores (each one printed by Redis as a double) and ten
// lookups in a hash of a million names.
//
// An around read is one script and one trip: the session and the window together, where the store
// has no hash slots. On a Cluster the session (its own slot) is read first, then the window.
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <type_traits>

#include "redis_topology.h"
#include "storage.h"

namespace tf::server {
namespace {

// A member is "<15 digits>:<player id>:<value>:<display name>": the reach prefix orders equal
// scores and is unique, so the rest never moves a member, and a window read needs nothing but the
// members. The name part is the copy in lbn:{S}, empty for a player with none there.
//
// The writing scripts start with a "#!lua" line: a Redis out of memory (-OOM) or a read-only
// replica (-READONLY) then refuses the whole script before it runs, where a script without it
// would run up to its first refused write and leave the ZREM before it done.
const char* const kSubmitScript = R"lua(#!lua
local cur = redis.call('HGET', KEYS[2], ARGV[1])
local v = tonumber(ARGV[2])
if cur then
  local s = redis.call('ZSCORE', KEYS[1], cur)
  if s and tonumber(s) >= v then return 0 end
  redis.call('ZREM', KEYS[1], cur)
end
local seq = redis.call('INCR', KEYS[3])
local name = redis.call('HGET', KEYS[4], ARGV[1]) or ''
local member = string.format('%015d', 999999999999999 - seq) .. ':' .. ARGV[1] .. ':' .. ARGV[2] .. ':' .. name
redis.call('ZADD', KEYS[1], v, member)
redis.call('HSET', KEYS[2], ARGV[1], member)
return 1
)lua";

// A new name for the board's copy and for the player's member, which keeps its reach prefix and
// so its place.
const char* const kRenameScript = R"lua(#!lua
redis.call('HSET', KEYS[3], ARGV[1], ARGV[2])
local cur = redis.call('HGET', KEYS[2], ARGV[1])
if not cur then return 0 end
local s = redis.call('ZSCORE', KEYS[1], cur)
if not s then return 0 end
local member = string.sub(cur, 1, 16) .. ARGV[1] .. ':' .. string.format('%d', tonumber(s)) .. ':' .. ARGV[2]
if member == cur then return 0 end
redis.call('ZREM', KEYS[1], cur)
redis.call('ZADD', KEYS[1], s, member)
redis.call('HSET', KEYS[2], ARGV[1], member)
return 1
)lua";

// The window around `player` (nil: the bottom of the board): sets `start` and `items`. BOARD,
// MEMBERS and MAX are filled in by the read scripts below.
const char* const kWindowLua = R"lua(
local m = tonumber(ARGV[MAX])
local n = redis.call('ZCARD', KEYS[BOARD])
local member = player and redis.call('HGET', KEYS[MEMBERS], player)
local r = member and redis.call('ZREVRANK', KEYS[BOARD], member)
local start
if r then
  start = r - math.floor(m / 2)
  if start > n - m then start = n - m end
else
  start = n - m
end
if start < 0 then start = 0 end
local items = redis.call('ZRANGE', KEYS[BOARD], start, start + m - 1, 'REV')
)lua";

std::string windowLua(int board, int max) {
    std::string lua = kWindowLua;
    auto put = [&](const std::string& name, int value) {
        for (auto at = lua.find(name); at != std::string::npos; at = lua.find(name))
            lua.replace(at, name.size(), std::to_string(value));
    };
    put("MEMBERS", board + 1);
    put("BOARD", board);
    put("MAX", max);
    return lua;
}

// Read-only, so a replica may run it. KEYS: lb, lbm; ARGV: player, max. Answers
// {first position, {member, ...}}.
const std::string kAroundScript =
    "#!lua flags=no-writes\nlocal player = ARGV[1]" + windowLua(1, 2) + "return {start, items}\n";

// The top of a board, in the shape of a window read. Read-only. KEYS: lb; ARGV: count.
const char* const kTopScript =
    "#!lua flags=no-writes\nreturn {0, redis.call('ZRANGE', KEYS[1], 0, tonumber(ARGV[1]) - 1, 'REV')}\n";

// The session and the window around its player in one trip. KEYS: session, lb, lbm; ARGV: max.
// Answers {{player, verifier, expires}, first position, {member, ...}}, or only the first
// (nils) when there is no session. Its keys lie in two hash slots, so it serves only a Redis
// without slots (one primary, with or without replicas); on a Cluster the two are read apart.
const std::string kSessionAroundScript = std::string("#!lua flags=no-writes\n") + R"lua(
local session = redis.call('HMGET', KEYS[1], 'player', 'verifier', 'expires')
local player = session[1]
if not player then return {session} end)lua" +
                                         windowLua(2, 1) + "return {session, start, items}\n";

constexpr size_t kMemberPrefix = 16;  // 15 digits and ':'

std::string sha1Hex(const std::string& s) {
    unsigned char d[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(s.data()), s.size(), d);
    char out[2 * SHA_DIGEST_LENGTH + 1];
    for (int i = 0; i < SHA_DIGEST_LENGTH; ++i) std::snprintf(out + 2 * i, 3, "%02x", d[i]);
    return out;
}

std::string lbKey(const std::string& s) { return "lb:{" + s + "}"; }
std::string lbmKey(const std::string& s) { return "lbm:{" + s + "}"; }
std::string seqKey(const std::string& s) { return "lbseq:{" + s + "}"; }
std::string namesKey(const std::string& s) { return "lbn:{" + s + "}"; }
std::string foldedName(std::string name) {
    for (char& ch : name)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return name;
}
std::string namedKey(const std::string& name) { return "named:" + foldedName(name); }

class RedisStorage final : public Storage {
public:
    explicit RedisStorage(std::unique_ptr<RedisTopology> topology)
        : topology_(std::move(topology)), confirmWrites_(topology_->viaSentinel()) {
        ping();  // a wrong address is reported at start, not at the first player
        RedisPool::Lease c(primary());
        ReplyPtr info = c.checked({"INFO", "cluster"});
        cluster_ = info.str().find("cluster_enabled:1") != std::string::npos;
    }

    std::optional<Account> logIn(const std::string& customId, bool create, const std::string& candidate,
                                 bool* idTaken) override {
        if (idTaken) *idTaken = false;
        RedisPool::Lease c(primary());
        const std::string accountKey = "account:" + customId;
        ReplyPtr found = c.checked({"HGET", accountKey, "player"});
        if (!found.isNil()) return Account{found.str(), name(c, found.str()), false};
        if (!create) return std::nullopt;
        // Claim the player id first, then the device's account; whoever loses a race gives back.
        // The session written next is confirmed by a replica, and with it everything before it.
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
        RedisPool::Lease c(primary());
        const std::string key = "session:" + selector;
        c.transaction({{"HSET", key, "player", s.playerId, "verifier", s.verifier, "expires",
                        std::to_string(s.expiresAt)},
                       {"EXPIREAT", key, std::to_string(s.expiresAt + kTtlSlack)}});
        confirm(c);
    }
    std::optional<Session> findSession(const std::string& selector) override {
        RedisPool::Lease c(primary());
        ReplyPtr r = c.checked({"HMGET", "session:" + selector, "player", "verifier", "expires"});
        return session(r.r);
    }
    // Not confirmed by a replica: an extension lost in a failover leaves the session its
    // earlier expiry, still hours ahead, and the next use writes it again.
    void extendSession(const std::string& selector, std::int64_t expiresAt) override {
        RedisPool::Lease c(primary());
        const std::string key = "session:" + selector;
        c.transaction({{"HSET", key, "expires", std::to_string(expiresAt)},
                       {"EXPIREAT", key, std::to_string(expiresAt + kTtlSlack)}});
    }
    void purgeSessions(std::int64_t) override {}  // the TTL does it

    void useStatistics(const std::vector<std::string>& statistics) override { statistics_ = statistics; }

    // The name and every board's copy of it change together. A transaction must keep to one hash
    // slot on a Cluster, and `names` lies in none of the boards' slots: there each write goes on
    // its own, and a failed one is mended by setting the name again.
    void setDisplayName(const std::string& playerId, const std::string& n) override {
        RedisPool::Lease c(primary());
        // The index of names for the public page's search: the old name is read first, so a
        // rename takes the player out of it. A name kept without its index entry is not found
        // until it is set again; an entry left behind is checked against `names` when read.
        ReplyPtr previous = c.checked({"HGET", "names", playerId});
        if (!previous.isNil() && foldedName(previous.str()) != foldedName(n))
            c.checked({"SREM", namedKey(previous.str()), playerId});
        c.checked({"SADD", namedKey(n), playerId});
        auto renameArgs = [&](const std::string& s) {
            return RedisPool::Lease::Args{lbKey(s), lbmKey(s), namesKey(s), playerId, n};
        };
        if (cluster_) {
            c.checked({"HSET", "names", playerId, n});
            for (const auto& s : statistics_) c.script(kRenameScript, renameSha_, renameArgs(s), 3);
            return;
        }
        // EVAL, not EVALSHA: a script unknown to the store would fail alone inside EXEC.
        std::vector<RedisPool::Lease::Args> writes{{"HSET", "names", playerId, n}};
        for (const auto& s : statistics_)
            writes.push_back(scriptCall("EVAL", kRenameScript, renameArgs(s), 3));
        c.transaction(writes);
        confirm(c);
    }

    void submitStatistic(const std::string& statistic, const std::string& playerId,
                         std::int64_t value) override {
        RedisPool::Lease c(primary());
        c.script(kSubmitScript, submitSha_,
                 {lbKey(statistic), lbmKey(statistic), seqKey(statistic), namesKey(statistic), playerId,
                  std::to_string(value)},
                 4);
        confirm(c);
    }

    // One hash per board, beside it in its slot: the player's field holds "VALUE AT".
    std::optional<StatisticPace> pace(const std::string& statistic, const std::string& playerId) override {
        RedisPool::Lease c(primary());
        ReplyPtr r = c.checked({"HGET", "pace:{" + statistic + "}", playerId});
        if (r.isNil()) return std::nullopt;
        StatisticPace p;
        long long v = 0, at = 0;
        if (std::sscanf(r.str().c_str(), "%lld %lld", &v, &at) != 2)
            throw StorageUnavailable("redis: a pace entry is damaged");
        p.value = v, p.at = at;
        return p;
    }
    void putPace(const std::string& statistic, const std::string& playerId, const StatisticPace& p) override {
        RedisPool::Lease c(primary());
        c.checked({"HSET", "pace:{" + statistic + "}", playerId,
                   std::to_string(p.value) + " " + std::to_string(p.at)});
        confirm(c);
    }

    std::vector<LeaderboardEntry> top(const std::string& statistic, int count) override {
        return read([&](RedisPool::Lease& c) {
            ReplyPtr r = c.script(kTopScript, topSha_, {lbKey(statistic), std::to_string(count)}, 1);
            if (r->type != REDIS_REPLY_ARRAY || r->elements != 2)
                throw StorageUnavailable("redis: unexpected leaderboard answer");
            return window(c, statistic, r->element[0], r->element[1]);
        });
    }

    std::vector<std::string> playersNamed(const std::string& name, int limit) override {
        RedisPool::Lease c(primary());
        ReplyPtr members = c.checked({"SMEMBERS", namedKey(name)});
        if (members->type != REDIS_REPLY_ARRAY || members->elements == 0) return {};
        RedisPool::Lease::Args ask{"HMGET", "names"};
        for (size_t i = 0; i < members->elements; ++i) ask.push_back(replyText(members->element[i]));
        ReplyPtr names = c.checked(ask);
        std::vector<std::string> out;
        for (size_t i = 0; names->type == REDIS_REPLY_ARRAY && i < names->elements; ++i)
            if (foldedName(replyText(names->element[i])) == foldedName(name)) out.push_back(ask[i + 2]);
        // A set has no order, and the engine keeps no account age: the smallest ids come first.
        std::sort(out.begin(), out.end());
        if (out.size() > static_cast<size_t>(limit)) out.resize(static_cast<size_t>(limit));
        return out;
    }

    std::string engine() const override { return "redis"; }
    StoreCounters counters() const override { return RedisPool::counted(); }

    std::vector<LeaderboardEntry> around(const std::string& statistic, const std::string& playerId,
                                         int max) override {
        return read([&](RedisPool::Lease& c) {
            ReplyPtr r = c.script(kAroundScript, aroundSha_,
                                  {lbKey(statistic), lbmKey(statistic), playerId, std::to_string(max)}, 2);
            if (r->type != REDIS_REPLY_ARRAY || r->elements != 2)
                throw StorageUnavailable("redis: unexpected leaderboard answer");
            return window(c, statistic, r->element[0], r->element[1]);
        });
    }

    SessionWindow aroundSession(const std::string& statistic, const std::string& selector, int max) override {
        if (cluster_) return Storage::aroundSession(statistic, selector, max);
        bool fromReplica = false;
        SessionWindow w = read(
            [&](RedisPool::Lease& c) {
                SessionWindow w;
                ReplyPtr r = c.script(
                    kSessionAroundScript, sessionAroundSha_,
                    {"session:" + selector, lbKey(statistic), lbmKey(statistic), std::to_string(max)}, 3);
                if (r->type != REDIS_REPLY_ARRAY || (r->elements != 1 && r->elements != 3))
                    throw StorageUnavailable("redis: unexpected leaderboard answer");
                w.session = session(r->element[0]);
                if (w.session && r->elements == 3)
                    w.entries = window(c, statistic, r->element[1], r->element[2]);
                return w;
            },
            &fromReplica);
        w.fromReplica = fromReplica;
        return w;
    }

    // Healthy means the primary takes writes: a node that answers PING may be a replica now
    // (demoted, or the address of one), and would refuse every write.
    void ping() override {
        RedisPool::Lease c(primary());
        ReplyPtr role = c.checked({"ROLE"});
        if (role->type != REDIS_REPLY_ARRAY || role->elements == 0 || replyText(role->element[0]) != "master")
            throw StorageUnavailable("redis " + primary().address().text() + " is not a primary");
    }

    // Pipelined in batches: a million players take seconds, not minutes.
    void seed(const std::string& statistic, const std::vector<SeedPlayer>& players) override {
        RedisPool::Lease c(primary());
        ReplyPtr last = c.checked({"INCRBY", seqKey(statistic), std::to_string(players.size())});
        long long seq = last->integer - static_cast<long long>(players.size());
        const size_t batch = 500;
        for (size_t from = 0; from < players.size(); from += batch) {
            size_t to = std::min(players.size(), from + batch);
            RedisPool::Lease::Args zadd{"ZADD", lbKey(statistic)}, lbm{"HSET", lbmKey(statistic)},
                names{"HSET", "names"}, boardNames{"HSET", namesKey(statistic)};
            size_t sent = 0;
            for (size_t i = from; i < to; ++i) {
                const SeedPlayer& p = players[i];
                char prefix[24];
                std::snprintf(prefix, sizeof prefix, "%015lld:", 999999999999999LL - ++seq);
                std::string member =
                    prefix + p.playerId + ":" + std::to_string(p.value) + ":" + p.displayName;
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

    std::optional<std::string> name(RedisPool::Lease& c, const std::string& playerId) {
        ReplyPtr n = c.checked({"HGET", "names", playerId});
        if (n.isNil()) return std::nullopt;
        return n.str();
    }

    static RedisPool::Lease::Args scriptCall(const std::string& how, const std::string& script,
                                             const RedisPool::Lease::Args& keysAndArgs, size_t keys) {
        RedisPool::Lease::Args a{how, script, std::to_string(keys)};
        a.insert(a.end(), keysAndArgs.begin(), keysAndArgs.end());
        return a;
    }

    static constexpr int kConfirmMs = 1000;  // how long an update waits for a replica to hold it

    void confirm(RedisPool::Lease& c) {
        if (confirmWrites_) c.replicated(1, kConfirmMs);
    }

    // A read goes to a fit replica when there is one. One that fails the read hands it, and the
    // reads after it until it proves fit again, to the primary.
    template <class Read>
    std::invoke_result_t<Read&, RedisPool::Lease&> read(Read&& body, bool* fromReplica = nullptr) {
        if (RedisPool* replica = topology_->reader()) {
            try {
                RedisPool::Lease c(*replica);
                if (fromReplica) *fromReplica = true;
                return body(c);
            } catch (const StorageUnavailable&) {
                topology_->readerFailed(replica);
            }
        }
        if (fromReplica) *fromReplica = false;
        RedisPool::Lease c(primary());
        return body(c);
    }

    // An HMGET of player, verifier, expires.
    static std::optional<Session> session(const redisReply* r) {
        if (!r || r->type != REDIS_REPLY_ARRAY || r->elements != 3 ||
            r->element[0]->type != REDIS_REPLY_STRING || r->element[1]->type != REDIS_REPLY_STRING ||
            r->element[2]->type != REDIS_REPLY_STRING)
            return std::nullopt;
        Session s{replyText(r->element[0]), replyText(r->element[1]), 0};
        try {
            s.expiresAt = std::stoll(replyText(r->element[2]));
        } catch (const std::exception&) {
            return std::nullopt;
        }
        return s;
    }

    // The entries of a window read: its first position and its members.
    std::vector<LeaderboardEntry> window(RedisPool::Lease& c, const std::string& statistic,
                                         const redisReply* first, const redisReply* items) {
        if (first->type != REDIS_REPLY_INTEGER || items->type != REDIS_REPLY_ARRAY)
            throw StorageUnavailable("redis: unexpected leaderboard answer");
        std::vector<LeaderboardEntry> out;
        out.reserve(items->elements);
        RedisPool::Lease::Args noName{"HMGET", "names"}, noValue{"ZMSCORE", lbKey(statistic)};
        std::vector<size_t> noNameAt, noValueAt;
        for (size_t i = 0; i < items->elements; ++i) {
            std::string_view member = items->element[i]->str
                                          ? std::string_view(items->element[i]->str, items->element[i]->len)
                                          : std::string_view();
            LeaderboardEntry e;
            e.position = first->integer + static_cast<std::int64_t>(i);
            std::string_view rest = member.substr(std::min(member.size(), kMemberPrefix));
            auto field = [&rest]() {
                auto colon = rest.find(':');
                std::string_view f = rest.substr(0, colon);
                rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
                return f;
            };
            e.playerId = std::string(field());
            std::string_view value = field();
            bool digits = !value.empty() && value.size() <= 10;
            for (char ch : value) digits = digits && ch >= '0' && ch <= '9';
            if (digits) {
                e.value = std::strtoll(std::string(value).c_str(), nullptr, 10);
                if (!rest.empty()) e.displayName = std::string(rest);
            } else {  // a member of the older layout, "<15 digits>:<player id>"
                noValue.emplace_back(member);
                noValueAt.push_back(i);
            }
            if (!e.displayName) {
                noName.push_back(e.playerId);
                noNameAt.push_back(i);
            }
            out.push_back(std::move(e));
        }
        // No name by the board: the player has none, or set it before this statistic was
        // configured, which only the names hash knows. Both asked in one more trip.
        if (!noNameAt.empty()) c.append(noName);
        if (!noValueAt.empty()) c.append(noValue);
        std::optional<ReplyPtr> names, values;  // both read before either is looked at
        if (!noNameAt.empty()) names.emplace(c.read());
        if (!noValueAt.empty()) values.emplace(c.read());
        auto answers = [&](const std::optional<ReplyPtr>& r, const std::vector<size_t>& at, auto&& use) {
            if (!r) return;
            if ((*r)->type != REDIS_REPLY_ARRAY || (*r)->elements != at.size())
                throw StorageUnavailable("redis: unexpected leaderboard answer");
            for (size_t k = 0; k < at.size(); ++k)
                if ((*r)->element[k]->type == REDIS_REPLY_STRING)
                    use(out[at[k]], replyText((*r)->element[k]));
        };
        answers(names, noNameAt, [](LeaderboardEntry& e, std::string n) { e.displayName = std::move(n); });
        answers(values, noValueAt, [](LeaderboardEntry& e, const std::string& v) {
            e.value = static_cast<std::int64_t>(std::strtod(v.c_str(), nullptr));
        });
        return out;
    }

    RedisPool& primary() { return topology_->primary(); }

    std::unique_ptr<RedisTopology> topology_;
    // Behind Sentinel an update is acknowledged only once a replica holds it, so a failover
    // cannot take it away.
    const bool confirmWrites_;
    bool cluster_ = false;  // hash slots: a script may touch the keys of one slot only
    std::vector<std::string> statistics_;
    const std::string submitSha_ = sha1Hex(kSubmitScript);
    const std::string renameSha_ = sha1Hex(kRenameScript);
    const std::string aroundSha_ = sha1Hex(kAroundScript);
    const std::string topSha_ = sha1Hex(kTopScript);
    const std::string sessionAroundSha_ = sha1Hex(kSessionAroundScript);
};

}  // namespace

std::string redisAroundScriptSha() { return sha1Hex(kSessionAroundScript); }

std::unique_ptr<Storage> openRedisStorage(const std::string& host, int port, const std::string& rhost,
                                          int rport) {
    std::optional<RedisAddress> replica;
    if (!rhost.empty()) replica = RedisAddress{rhost, rport};
    return std::make_unique<RedisStorage>(std::make_unique<RedisTopology>(RedisAddress{host, port}, replica));
}

std::unique_ptr<Storage> openRedisSentinelStorage(const std::vector<std::pair<std::string, int>>& sentinels,
                                                  const std::string& master) {
    std::vector<RedisAddress> at;
    for (const auto& [host, port] : sentinels) at.push_back(RedisAddress{host, port});
    return std::make_unique<RedisStorage>(std::make_unique<RedisTopology>(std::move(at), master));
}

}  // namespace tf::server
