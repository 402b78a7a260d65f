#pragma once
// Token buckets by key (a client address or a ticket's selector). Bounded: when the table is
// full, buckets that have refilled completely (idle callers) are dropped first, and if none has,
// the table starts over, so memory never grows with the number of callers.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tf::server {

class RateLimiter {
public:
    // perSecond 0 turns the limit off.
    RateLimiter(double perSecond, double burst, size_t maxKeys = 100000)
        : rate_(perSecond), burst_(burst), maxKeys_(maxKeys) {}

    bool allow(const std::string& key) {
        if (rate_ <= 0) return true;
        double now = seconds();
        std::lock_guard lock(mutex_);
        auto it = buckets_.find(key);
        if (it == buckets_.end()) {
            if (buckets_.size() >= maxKeys_) sweep(now);
            it = buckets_.emplace(key, Bucket{burst_, now}).first;
        }
        Bucket& b = it->second;
        b.tokens = std::min(burst_, b.tokens + (now - b.at) * rate_);
        b.at = now;
        if (b.tokens < 1) return false;
        b.tokens -= 1;
        return true;
    }

private:
    struct Bucket {
        double tokens;
        double at;
    };
    static double seconds() {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    void sweep(double now) {
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            if (it->second.tokens + (now - it->second.at) * rate_ >= burst_)
                it = buckets_.erase(it);
            else
                ++it;
        }
        if (buckets_.size() >= maxKeys_) buckets_.clear();
    }

    double rate_, burst_;
    size_t maxKeys_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace tf::server
