#pragma once
// The preference store's worker: folds the journal back into the main file, and makes what was
// committed survive a power cut, on a thread of its own.
//
// A commit only appends to the journal; now and then its pages must be copied into the main file,
// with an fsync before and after. Done on the committing thread (the store's writer), that pause
// (several milliseconds, more on a slow disk) would hold up every commit behind it. Here the
// committing connection only signals, and a second connection to the same file does the copying
// while the writer goes on committing: the journal lets one connection append while another folds it.
//
// Between folds the journal sits in the operating system's cache, which a crash of the game does
// not touch but a power cut does. So the worker also syncs the journal to the disk: within
// kSyncEverySeconds of the first commit that is not on the disk yet, and at once when asked (the
// game's quiet moments). A power cut then costs at most the commits of the last couple of seconds.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tf {

class PrefsCheckpointer {
public:
    static constexpr double kSyncEverySeconds = 2.0;

    // Null when the second connection or the thread can't be had; the caller then folds the journal
    // on its own thread.
    static std::unique_ptr<PrefsCheckpointer> start(const std::string& file);
    // Waits for a fold under way, then stops.
    ~PrefsCheckpointer();
    PrefsCheckpointer(const PrefsCheckpointer&) = delete;
    PrefsCheckpointer& operator=(const PrefsCheckpointer&) = delete;

    // Asks for a fold soon; returns at once. Cheap enough to call after every commit.
    void request();
    // Folds everything committed so far and waits until that is done.
    void foldNow();
    // Tells the worker that a commit went into the journal; it syncs within kSyncEverySeconds.
    // Returns at once; takes a lock only for the first commit after a sync.
    void committed();
    // Asks for a sync of everything committed so far; returns at once.
    void syncSoon();
    // The SQLite error of the last fold that failed, or SQLITE_OK. The committing thread passes it on
    // to the game's log.
    int takeFailure() { return failure_.exchange(SQLITE_OK); }

    struct Stats {
        std::uint64_t syncs = 0;
        double longestSyncSeconds = 0;
    };
    Stats stats() const;

private:
    using Clock = std::chrono::steady_clock;
    PrefsCheckpointer(sqlite3* db, std::string file);
    void run();
    void syncJournal();

    sqlite3* db_;
    std::string file_;
    std::atomic<bool> requested_{false};  // lets request() skip the lock while a fold is wanted
    std::atomic<bool> unsynced_{false};   // lets committed() skip the lock while a sync is due
    std::atomic<int> failure_{SQLITE_OK};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable folded_;
    std::uint64_t wantedFolds_ = 0;  // folds asked for, each to start after it was asked
    std::uint64_t doneFolds_ = 0;    // of those, the number covered by a finished fold
    bool syncWanted_ = false;
    bool syncDue_ = false;
    Clock::time_point syncAt_;
    Stats stats_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tf
