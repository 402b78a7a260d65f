/*
 * Keeps track of which Redis node takes the writes and which replica, if any, is current enough
 * for reads. Each constructor settles this once on the calling thread, then a watcher thread
 * repeats it in rounds: it asks the sentinels, if there are some, for the primary and its
 * replicas, then compares the INFO of both sides to pick a reader. A sentinel's announcement moves
 * the primary at once, between rounds. After construction the code here touches the replica list,
 * the pools and the subscription from the watcher alone, so mutex_ guards just the stop and nudge
 * flags.
 */
#include "redis_topology.h"

#include <poll.h>

#include <chrono>
#include <sstream>

namespace tf::server {
namespace {

using namespace std::chrono_literals;

constexpr auto kRound = 500ms;        // how often the replicas (and the sentinels) are asked
constexpr auto kNudgedRound = 100ms;  // at most this often when requests report trouble
constexpr int kMaxLagSeconds = 2;     // a replica acknowledges its primary's stream every second

// A short-lived connection for asking a sentinel; nullptr when it does not answer.
redisContext* connect(const RedisAddress& a) {
    // Seconds, then microseconds: half a second to connect, one second for a reply, so a silent
    // sentinel holds up a round only briefly.
    timeval connectTimeout{0, 500000}, ioTimeout{1, 0};
    redisContext* c = redisConnectWithTimeout(a.host.c_str(), a.port, connectTimeout);
    if (!c || c->err) {
        if (c) redisFree(c);
        return nullptr;
    }
    redisSetTimeout(c, ioTimeout);
    return c;
}

// Lengths travel beside the pointers, so an argument may hold spaces or zero bytes. The reply is
// null when the connection fails, so callers test `r` first.
ReplyPtr command(redisContext* c, const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const auto& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    return ReplyPtr(redisCommandArgv(c, static_cast<int>(args.size()), argv.data(), lens.data()));
}

std::optional<RedisAddress> address(const std::string& host, const std::string& port) {
    try {
        int p = std::stoi(port);
        if (!host.empty() && p > 0 && p <= 65535) return RedisAddress{host, p};
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// "key:value" lines of an INFO section.
std::string infoField(const std::string& info, const std::string& key) {
    std::istringstream in(info);
    for (std::string line; std::getline(in, line);) {
        // INFO lines end in "\r\n" and getline takes off only the "\n"; with the "\r" left on,
        // "up" would never compare equal.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The colon is part of the match, so "slave1" does not pick up the line of "slave10".
        if (line.rfind(key + ":", 0) == 0) return line.substr(key.size() + 1);
    }
    return "";
}

// "ip=127.0.0.1,port=6380,state=online,offset=42,lag=0": one replica in its primary's INFO.
std::map<std::string, std::string> replicaEntry(const std::string& value) {
    std::map<std::string, std::string> out;
    std::istringstream in(value);
    for (std::string kv; std::getline(in, kv, ',');)
        if (auto eq = kv.find('='); eq != std::string::npos) out[kv.substr(0, eq)] = kv.substr(eq + 1);
    return out;
}

}  // namespace

RedisTopology::RedisTopology(RedisAddress primary, std::optional<RedisAddress> replica)
    : primary_(std::move(primary)) {
    if (!replica) return;  // nothing to watch
    replicas_ = {*replica};
    chooseReader();
    watcher_ = std::thread([this] { watch(); });
}

RedisTopology::RedisTopology(std::vector<RedisAddress> sentinels, std::string master)
    : primary_(RedisAddress{}), sentinels_(std::move(sentinels)), master_(std::move(master)) {
    std::optional<Known> known = askSentinels();
    // Thrown before the watcher starts, so there is no thread left to join. Until moveTo below,
    // primary_ holds an empty address.
    if (!known) throw StorageUnavailable("redis-sentinel: no sentinel knows a primary for " + master_);
    primary_.moveTo(known->primary);
    replicas_ = known->replicas;
    primary_.onTrouble([this] { nudge(); });
    subscribe();
    chooseReader();
    watcher_ = std::thread([this] { watch(); });
}

// The join comes before the free because the watcher may still be polling the subscription. A
// round already under way is finished first, so this can take as long as its network timeouts.
RedisTopology::~RedisTopology() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable()) watcher_.join();
    if (subscription_) redisFree(subscription_);
}

// Only raises a flag, so it costs the reporting request next to nothing, and many reports merge
// into one early round.
void RedisTopology::nudge() {
    {
        std::lock_guard lock(mutex_);
        nudged_ = true;
    }
    wake_.notify_all();
}

std::optional<RedisTopology::Known> RedisTopology::askSentinels() {
    for (size_t i = 0; i < sentinels_.size(); ++i) {
        // Starts with the sentinel that answered last: with three of them and sentinelAt_ at 2,
        // the order is 2, 0, 1.
        const size_t at = (sentinelAt_ + i) % sentinels_.size();
        redisContext* c = connect(sentinels_[at]);
        if (!c) continue;
        std::optional<Known> known;
        ReplyPtr m = command(c, {"SENTINEL", "get-master-addr-by-name", master_});
        if (m.r && m->type == REDIS_REPLY_ARRAY && m->elements == 2) {
            if (auto p = address(replyText(m->element[0]), replyText(m->element[1]))) known = Known{*p, {}};
        }
        // A failed replica query still leaves a usable answer: the primary with no replicas, so
        // reads go to the primary. The replies own their memory and outlive the connection freed
        // next.
        ReplyPtr rs = known ? command(c, {"SENTINEL", "replicas", master_}) : ReplyPtr(nullptr);
        redisFree(c);
        if (!known) continue;  // this one does not know the master (yet): ask another
        sentinelAt_ = at;
        if (rs.r && rs->type == REDIS_REPLY_ARRAY) {
            for (size_t k = 0; k < rs->elements; ++k) {
                const redisReply* e = rs->element[k];
                if (e->type != REDIS_REPLY_ARRAY) continue;
                std::map<std::string, std::string> f;
                for (size_t j = 0; j + 1 < e->elements; j += 2)
                    f[replyText(e->element[j])] = replyText(e->element[j + 1]);
                // A replica a sentinel sees as down or unlinked is not worth asking.
                const std::string& flags = f["flags"];
                // "down" matches both s_down and o_down.
                if (flags.find("down") != std::string::npos ||
                    flags.find("disconnected") != std::string::npos || f["master-link-status"] != "ok")
                    continue;
                if (auto r = address(f["ip"], f["port"])) known->replicas.push_back(*r);
            }
        }
        return known;
    }
    return std::nullopt;
}

// When no sentinel answers, the last known primary and replicas stay in use.
void RedisTopology::followSentinels() {
    if (std::optional<Known> known = askSentinels()) {
        primary_.moveTo(known->primary);
        replicas_ = known->replicas;
    }
}

bool RedisTopology::replicaFit(const RedisAddress& replica, const std::string& primaryInfo) {
    // Pools are kept by address across rounds, and nothing here erases one, since reader_ points
    // into this map.
    auto& pool = pools_[replica.text()];
    if (!pool) pool = std::make_unique<RedisPool>(replica);
    std::string own;
    try {
        RedisPool::Lease c(*pool);
        own = c.checked({"INFO", "replication"}).str();
    } catch (const StorageUnavailable&) {
        return false;
    }
    if (infoField(own, "role") != "slave" || infoField(own, "master_link_status") != "up" ||
        infoField(own, "master_sync_in_progress") != "0")
        return false;
    // How far behind, as its primary sees it: seconds since the replica last acknowledged.
    // Matched by address, or by port alone where the primary sees another address for it.
    std::optional<std::map<std::string, std::string>> byPort;
    // An exact address match settles it whatever came before. Otherwise the port must be unique:
    // two replicas both on 6380 under other addresses give 2, and the replica counts as unfit.
    int samePort = 0;
    for (int i = 0;; ++i) {
        std::string v = infoField(primaryInfo, "slave" + std::to_string(i));
        if (v.empty()) break;
        auto e = replicaEntry(v);
        if (e["port"] != std::to_string(replica.port)) continue;
        if (e["ip"] == replica.host) {
            byPort = e;
            samePort = 1;
            break;
        }
        byPort = e;
        ++samePort;
    }
    if (samePort != 1) return false;
    try {
        // A lag of 2 passes and 3 does not; a missing lag makes stoi throw, which also means
        // unfit.
        return (*byPort)["state"] == "online" && std::stoi((*byPort)["lag"]) <= kMaxLagSeconds;
    } catch (const std::exception&) {
        return false;
    }
}

void RedisTopology::chooseReader() {
    std::string primaryInfo;
    try {
        RedisPool::Lease c(primary_);
        primaryInfo = c.checked({"INFO", "replication"}).str();
    } catch (const StorageUnavailable&) {
        reader_ = nullptr;  // no primary to compare with: nothing shows a replica is current
        return;
    }
    // The first fit replica in list order wins, so the choice stays put while that one remains
    // fit.
    for (const auto& r : replicas_)
        if (replicaFit(r, primaryInfo)) {
            reader_ = pools_[r.text()].get();
            return;
        }
    reader_ = nullptr;
}

void RedisTopology::subscribe() {
    if (subscription_) return;
    for (size_t i = 0; i < sentinels_.size(); ++i) {
        redisContext* c = connect(sentinels_[(sentinelAt_ + i) % sentinels_.size()]);
        if (!c) continue;
        ReplyPtr r = command(c, {"SUBSCRIBE", "+switch-master"});
        if (r.r && r->type == REDIS_REPLY_ARRAY) {
            subscription_ = c;
            return;
        }
        redisFree(c);
    }
}

// Takes in whatever has arrived without waiting for more: parse what is buffered, poll with a zero
// timeout, read, parse again. With several switches queued, the last one stands.
bool RedisTopology::switchAnnounced() {
    bool moved = false;
    for (;;) {
        void* raw = nullptr;
        if (redisGetReplyFromReader(subscription_, &raw) != REDIS_OK) break;
        if (!raw) {
            pollfd p{subscription_->fd, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) return moved;
            if (redisBufferRead(subscription_) != REDIS_OK) break;
            continue;
        }
        ReplyPtr r(raw);
        // "message", "+switch-master", "<master> <old ip> <old port> <new ip> <new port>"
        if (r->type != REDIS_REPLY_ARRAY || r->elements != 3) continue;
        std::istringstream words(replyText(r->element[2]));
        std::string name, oldHost, oldPort, newHost, newPort;
        words >> name >> oldHost >> oldPort >> newHost >> newPort;
        if (name != master_) continue;
        if (auto to = address(newHost, newPort)) {
            primary_.moveTo(*to);
            moved = true;
        }
    }
    redisFree(subscription_);  // the sentinel went away: subscribe to another next round
    subscription_ = nullptr;
    return moved;
}

// Ends after 500 ms, or sooner on a nudge or an announced switch. A nudge at 20 ms is held until
// 100 ms; one at 300 ms takes effect within a 50 ms slice.
void RedisTopology::waitForNextRound() {
    const auto until = std::chrono::steady_clock::now() + kRound;
    const auto earliest = std::chrono::steady_clock::now() + kNudgedRound;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until || (nudged_ && now >= earliest)) break;
        if (subscription_) {
            // poll can block for 50 ms, and nudge() and the destructor need the mutex meanwhile.
            // Their notify cannot interrupt poll, hence the short slices.
            lock.unlock();
            pollfd p{subscription_->fd, POLLIN, 0};
            bool moved = ::poll(&p, 1, 50) > 0 && switchAnnounced();
            lock.lock();
            if (moved) break;
        } else {
            wake_.wait_for(lock, 50ms);
        }
    }
    // Cleared before the round's work, so trouble reported during the round shortens the next
    // wait.
    nudged_ = false;
}

void RedisTopology::watch() {
    for (;;) {
        waitForNextRound();
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        if (viaSentinel()) {
            // The primary is brought up to date first, because chooseReader judges replicas by
            // what that primary reports.
            followSentinels();
            subscribe();
        }
        chooseReader();
    }
}

}  // namespace tf::server
