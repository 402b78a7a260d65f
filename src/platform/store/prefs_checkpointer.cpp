#include "platform/store/prefs_checkpointer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tf {

std::unique_ptr<PrefsCheckpointer> PrefsCheckpointer::start(const std::string& file) {
    sqlite3* db = nullptr;
    // Its own connection, used only on its own thread. A connection finds out that the file is
    // journaled when it first reads; until then checkpoints on it do nothing.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    std::unique_ptr<PrefsCheckpointer> checkpointer(new PrefsCheckpointer(db, file));
    try {
        checkpointer->thread_ = std::thread([c = checkpointer.get()] { c->run(); });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return checkpointer;
}

PrefsCheckpointer::PrefsCheckpointer(sqlite3* db, std::string file) : db_(db), file_(std::move(file)) {}

PrefsCheckpointer::~PrefsCheckpointer() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    sqlite3_close_v2(db_);
}

void PrefsCheckpointer::request() {
    if (requested_.exchange(true)) return;
    {
        std::lock_guard lock(mutex_);
        ++wantedFolds_;
    }
    wake_.notify_one();
}

void PrefsCheckpointer::foldNow() {
    std::unique_lock lock(mutex_);
    const std::uint64_t ticket = ++wantedFolds_;
    wake_.notify_one();
    folded_.wait(lock, [&] { return doneFolds_ >= ticket; });
}

void PrefsCheckpointer::committed() {
    if (unsynced_.exchange(true)) return;
    {
        std::lock_guard lock(mutex_);
        if (!syncDue_) {
            syncDue_ = true;
            syncAt_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(kSyncEverySeconds));
        }
    }
    wake_.notify_one();
}

void PrefsCheckpointer::syncSoon() {
    {
        std::lock_guard lock(mutex_);
        syncWanted_ = true;
    }
    wake_.notify_one();
}

PrefsCheckpointer::Stats PrefsCheckpointer::stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

// fdatasync on a descriptor of our own: the journal's pages in the operating system's cache are the
// same whichever descriptor wrote them. The folder is synced too, for a journal just created.
void PrefsCheckpointer::syncJournal() {
    for (const std::string& path : {file_ + "-wal", std::filesystem::path(file_).parent_path().string()}) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;  // no journal: everything is in the main file, synced by its fold
        ::fdatasync(fd);
        ::close(fd);
    }
}

void PrefsCheckpointer::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        auto due = [this] { return syncWanted_ || (syncDue_ && Clock::now() >= syncAt_); };
        if (stopping_) return;
        if (wantedFolds_ == doneFolds_ && !due()) {
            // A sync that becomes due must wake the thread by itself; a wait with a condition would
            // sleep on through it.
            if (syncDue_) {
                wake_.wait_until(lock, syncAt_);
            } else {
                wake_.wait(lock);
            }
            continue;
        }
        if (wantedFolds_ > doneFolds_) {
            // Every fold asked for until now is answered by this one, which starts after all of them.
            const std::uint64_t ticket = wantedFolds_;
            requested_ = false;
            lock.unlock();
            // PASSIVE never waits for the game's connection: it folds what was committed when it
            // began.
            const int rc =
                sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) failure_ = rc;
            lock.lock();
            doneFolds_ = ticket;
            folded_.notify_all();
        }
        if (due()) {
            syncWanted_ = false;
            syncDue_ = false;
            // Commits from here on arm the next sync; those before are covered by this one.
            unsynced_ = false;
            lock.unlock();
            const auto started = Clock::now();
            syncJournal();
            const double took = std::chrono::duration<double>(Clock::now() - started).count();
            lock.lock();
            ++stats_.syncs;
            stats_.longestSyncSeconds = std::max(stats_.longestSyncSeconds, took);
        }
    }
}

}  // namespace tf
