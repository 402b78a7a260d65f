#pragma once
// Connections to one Redis node through hiredis, lent out one per request. The node's address
// may change under a running service (a failover): connections to the old one are then closed as
// they come back, never lent again.
#include <hiredis.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "storage.h"

namespace tf::server {

struct RedisAddress {
    std::string host;
    int port = 0;
    std::string text() const { return host + ":" + std::to_string(port); }
    bool operator==(const RedisAddress&) const = default;
};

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

inline std::string replyText(const redisReply* r) {
    return r && r->str ? std::string(r->str, r->len) : std::string();
}

class RedisPool {
public:
    explicit RedisPool(RedisAddress address) : address_(std::move(address)) {}
    ~RedisPool() {
        for (auto* c : idle_) redisFree(c);
    }
    RedisPool(const RedisPool&) = delete;
    RedisPool& operator=(const RedisPool&) = delete;

    RedisAddress address() const {
        std::lock_guard lock(mutex_);
        return address_;
    }
    // From now on connections go to `to`; those to the old address are closed.
    void moveTo(const RedisAddress& to) {
        std::vector<redisContext*> old;
        {
            std::lock_guard lock(mutex_);
            if (to == address_) return;
            address_ = to;
            ++generation_;
            old.swap(idle_);
        }
        for (auto* c : old) redisFree(c);
    }
    // Connections opened and those dropped after they failed, by every pool of this process
    // (a service has one store), for the operator's metrics.
    static StoreCounters counted();

    // Called when a connection fails or the node refuses writes as a replica: the one who knows
    // where the primary went may want to look again now rather than at its next round.
    void onTrouble(std::function<void()> f) { trouble_ = std::move(f); }

    // One connection for one request. Replies come back in the order the commands went out, so a
    // connection that still owes replies would hand them to the next request: it is closed on
    // return, never pooled. That holds however the lease ends (an error reply, a throw between
    // a pipeline's reads, a timeout).
    class Lease {
    public:
        explicit Lease(RedisPool& p) : pool_(p) { c_ = p.take(generation_); }
        ~Lease() { pool_.giveBack(c_, generation_, broken_ || owed_ != 0); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        using Args = std::vector<std::string>;

        ReplyPtr run(const Args& args) {
            append(args);
            return read();
        }
        void append(const Args& args);
        ReplyPtr read();
        // A reply that is an error is a fault of the store, not of the player.
        ReplyPtr checked(const Args& args) {
            ReplyPtr r = run(args);
            if (r.isError()) refused(r.str());
            return r;
        }
        // Commands that stand or fall together: MULTI ... EXEC in one trip, every reply read
        // before any is judged. A refused command (-OOM, -READONLY) aborts the whole transaction.
        ReplyPtr transaction(const std::vector<Args>& commands);
        // EVALSHA, and EVAL when the node does not know the script yet.
        ReplyPtr script(const std::string& body, const std::string& sha, const Args& keysAndArgs,
                        size_t keys);
        // Waits until `replicas` replicas hold every write made so far on this connection, for
        // at most `ms`; throws when fewer confirm it in time.
        void replicated(int replicas, int ms);
        [[noreturn]] void refused(const std::string& error);

    private:
        [[noreturn]] void fail();
        RedisPool& pool_;
        redisContext* c_ = nullptr;
        unsigned generation_ = 0;
        bool broken_ = false;
        int owed_ = 0;  // commands sent whose replies are not read yet
    };

private:
    redisContext* take(unsigned& generation);
    void giveBack(redisContext* c, unsigned generation, bool broken);
    void trouble() {
        if (trouble_) trouble_();
    }

    mutable std::mutex mutex_;
    RedisAddress address_;
    unsigned generation_ = 0;
    std::vector<redisContext*> idle_;
    std::function<void()> trouble_;
};

}  // namespace tf::server
