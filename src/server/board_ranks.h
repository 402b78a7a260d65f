#pragma once
// Every board's order kept in memory beside the SQLite file, so that a rank costs O(log n) where
// a count of the rows ahead on the file's index costs O(rank). A board is its (value, early)
// pairs, unique because every reach takes a new `early`; a red-black tree whose nodes know their
// subtree's size (libstdc++'s policy-based tree) gives the count ahead of any pair.
//
// The index says what the file says only if both change together: writers change it under
// `exclusive()` around their commit, readers hold `shared()` across their read transaction, so a
// reader's snapshot and the counts it is given are of the same moment.
#include <pthread.h>

#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <utility>

namespace tf::server {

// A reader-writer lock that lets a waiting writer in first: readers come back to back from every
// client, and with the default preference for readers a commit could wait behind them for ever.
class WriterFirstLock {
public:
    WriterFirstLock() {
        pthread_rwlockattr_t attr;
        pthread_rwlockattr_init(&attr);
        pthread_rwlockattr_setkind_np(&attr, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
        pthread_rwlock_init(&lock_, &attr);
        pthread_rwlockattr_destroy(&attr);
    }
    ~WriterFirstLock() { pthread_rwlock_destroy(&lock_); }
    WriterFirstLock(const WriterFirstLock&) = delete;
    WriterFirstLock& operator=(const WriterFirstLock&) = delete;
    void lock() { pthread_rwlock_wrlock(&lock_); }
    void unlock() { pthread_rwlock_unlock(&lock_); }
    void lock_shared() { pthread_rwlock_rdlock(&lock_); }
    void unlock_shared() { pthread_rwlock_unlock(&lock_); }

private:
    pthread_rwlock_t lock_;
};

class BoardRanks {
public:
    struct Place {
        std::int64_t value, early;
        auto operator<=>(const Place&) const = default;
    };
    // One player's move on one board: from `was` (none for a first value) to `now`.
    struct Move {
        std::string statistic;
        std::optional<Place> was;
        Place now;
    };

    std::shared_lock<WriterFirstLock> shared() const { return std::shared_lock(mutex_); }
    std::unique_lock<WriterFirstLock> exclusive() { return std::unique_lock(mutex_); }

    // Under exclusive().
    void apply(const Move& m) {
        Tree& board = boards_[m.statistic];
        if (m.was) board.erase(*m.was);
        board.insert(m.now);
    }
    void clear() { boards_.clear(); }

    // Under shared() or exclusive(). Places ahead of `p` on the board: its rank from 0.
    std::int64_t ahead(const std::string& statistic, Place p) const {
        auto it = boards_.find(statistic);
        return it == boards_.end() ? 0 : static_cast<std::int64_t>(it->second.order_of_key(p));
    }
    std::int64_t size(const std::string& statistic) const {
        auto it = boards_.find(statistic);
        return it == boards_.end() ? 0 : static_cast<std::int64_t>(it->second.size());
    }

private:
    // Highest first: order_of_key counts the places that sort before, so the ones ahead.
    using Tree = __gnu_pbds::tree<Place, __gnu_pbds::null_type, std::greater<Place>, __gnu_pbds::rb_tree_tag,
                                  __gnu_pbds::tree_order_statistics_node_update>;
    mutable WriterFirstLock mutex_;
    std::map<std::string, Tree, std::less<>> boards_;
};

}  // namespace tf::server
