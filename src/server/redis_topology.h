#pragma once
// Where the Redis engine writes and where it may read, kept current while the service runs.
//
// The primary takes every write. A replica answers reads only while it is fit: linked to its
// primary, done syncing and at most a couple of seconds behind it; otherwise reads go to the
// primary too. A replica that never synced holds an empty or old data set and would answer from
// it without complaint, so it must never be trusted on its address alone.
//
// With Redis Sentinel the addresses come from the sentinels and follow a failover: the new
// primary is taken as soon as a sentinel announces it (+switch-master), or when a write fails
// and the sentinels are asked again.
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "redis_pool.h"

namespace tf::server {

class RedisTopology {
public:
    // Fixed addresses: a primary and, if given, one replica to read from while it is fit.
    RedisTopology(RedisAddress primary, std::optional<RedisAddress> replica);
    // The primary of `master` and its replicas, as the sentinels know them. Throws
    // StorageUnavailable when no sentinel answers or none knows that master.
    RedisTopology(std::vector<RedisAddress> sentinels, std::string master);
    ~RedisTopology();

    RedisPool& primary() { return primary_; }
    // A replica fit to read from now, or nullptr: read from the primary.
    RedisPool* reader() const { return reader_.load(); }
    // A read there failed: the primary answers until the replica proves fit again.
    void readerFailed(RedisPool* pool) { reader_.compare_exchange_strong(pool, nullptr); }
    bool viaSentinel() const { return !sentinels_.empty(); }

private:
    struct Known {  // what the sentinels said
        RedisAddress primary;
        std::vector<RedisAddress> replicas;
    };
    std::optional<Known> askSentinels();
    void followSentinels();
    void chooseReader();
    bool replicaFit(const RedisAddress& replica, const std::string& primaryInfo);
    void watch();
    void waitForNextRound();
    void subscribe();
    bool switchAnnounced();  // reads what the subscription brought; true if our master moved
    void nudge();

    RedisPool primary_;
    std::vector<RedisAddress> sentinels_;
    std::string master_;
    size_t sentinelAt_ = 0;  // the sentinel that answered last, asked first

    std::vector<RedisAddress> replicas_;                       // the watch thread's own
    std::map<std::string, std::unique_ptr<RedisPool>> pools_;  // never dropped: leases point at them
    std::atomic<RedisPool*> reader_{nullptr};
    redisContext* subscription_ = nullptr;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false, nudged_ = false;
    std::thread watcher_;
};

}  // namespace tf::server
