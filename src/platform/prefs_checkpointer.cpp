#include "platform/prefs_checkpointer.h"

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
    std::unique_ptr<PrefsCheckpointer> checkpointer(new PrefsCheckpointer(db));
    try {
        checkpointer->thread_ = std::thread([c = checkpointer.get()] { c->run(); });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return checkpointer;
}

PrefsCheckpointer::PrefsCheckpointer(sqlite3* db) : db_(db) {}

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

void PrefsCheckpointer::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || wantedFolds_ > doneFolds_; });
        if (stopping_) return;
        // Every fold asked for until now is answered by this one, which starts after all of them.
        const std::uint64_t ticket = wantedFolds_;
        requested_ = false;
        lock.unlock();
        // PASSIVE never waits for the game's connection: it folds what was committed when it began.
        const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) failure_ = rc;
        lock.lock();
        doneFolds_ = ticket;
        folded_.notify_all();
    }
}

}  // namespace tf
