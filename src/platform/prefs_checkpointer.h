#pragma once
// Folds the preference journal back into the main file on a thread of its own.
//
// A commit only appends to the journal; now and then its pages must be copied into the main file,
// with an fsync before and after. Done on the game's thread, that pause (several milliseconds, more
// on a slow disk) would land in the middle of play. Here the game's connection only signals, and a
// second connection to the same file does the copying while the game goes on writing: the journal
// lets one connection append while another folds it.
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tf {

class PrefsCheckpointer {
public:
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
    // The SQLite error of the last fold that failed, or SQLITE_OK. The game's thread, which owns the
    // log, tells it.
    int takeFailure() { return failure_.exchange(SQLITE_OK); }

private:
    explicit PrefsCheckpointer(sqlite3* db);
    void run();

    sqlite3* db_;
    std::atomic<bool> requested_{false};  // lets request() skip the lock while a fold is wanted
    std::atomic<int> failure_{SQLITE_OK};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable folded_;
    std::uint64_t wantedFolds_ = 0;  // folds asked for, each to start after it was asked
    std::uint64_t doneFolds_ = 0;    // of those, the number covered by a finished fold
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tf
