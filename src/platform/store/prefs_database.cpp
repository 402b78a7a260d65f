#include "platform/store/prefs_database.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <type_traits>

#include "platform/core/log.h"

namespace tf {
namespace {

// Long enough to ride out a second process briefly holding the file (a copy of the game starting up,
// a backup tool); short enough that the game does not hang on a file that stays locked.
constexpr int kBusyTimeoutMs = 1000;

// Journal pages (4 KiB each, about one per commit) after which a commit asks the checkpointer for a
// fold; SQLite's own default for folding in place. The journal is reused from its start once a fold
// has caught up with the last commit, which needs a pause in the writing as long as the fold takes
// (a few milliseconds); play has those between hits, and scene changes have long ones. The journal
// is not shrunk then: truncating it would cost this thread a millisecond or more.
constexpr int kFoldAfterFrames = 1000;
// Writing without a pause (a simulation booking hits as fast as it can) never lets a fold catch up,
// and the journal would grow without end. From this size on the committing thread stops asking and
// folds the journal itself as soon as the checkpointer is idle, taking that pause (a millisecond or
// so on a quiet disk) rather than the disk space...
constexpr int kFoldHereAfterFrames = 5000;
// ...and from this size on it waits for a fold if the checkpointer is still busy (a slow disk).
constexpr int kMustFoldAfterFrames = 8000;
// On a disk with less room than that, the journal would fill it before its first fold, and a full
// disk cannot even fold (the main file has to grow for it). There the three sizes shrink to an
// eighth, a quarter and a half of the room the journal has.
constexpr std::int64_t kSmallestFold = 8;

// Write failures logged in one session; beyond that the log would only repeat itself.
constexpr int kMaxFailureReports = 10;

bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

struct QueryResult {
    int rc = SQLITE_OK;
    std::string firstValue;  // first column of the first row
    std::string error;
};

// Runs one statement to its end, keeping only the first value it returns (enough for pragmas).
QueryResult query(sqlite3* db, const char* sql) {
    QueryResult result;
    sqlite3_stmt* statement = nullptr;
    result.rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (result.rc != SQLITE_OK) {
        result.error = sqlite3_errmsg(db);
        return result;
    }
    bool first = true;
    while ((result.rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (first && sqlite3_column_type(statement, 0) != SQLITE_NULL)
            result.firstValue = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        first = false;
    }
    if (result.rc == SQLITE_DONE) {
        result.rc = SQLITE_OK;
    } else {
        result.error = sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
    return result;
}

PrefsDatabase::Opened failure(PrefsDatabase::Outcome outcome, std::string reason) {
    PrefsDatabase::Opened opened;
    opened.outcome = outcome;
    opened.reason = std::move(reason);
    return opened;
}

PrefsDatabase::Opened failure(int rc, const char* what, const std::string& error) {
    return failure(isDamage(rc) ? PrefsDatabase::Outcome::Damaged : PrefsDatabase::Outcome::Unusable,
                   std::string(what) + ": " + error);
}

// Binds a key or value without copying; an empty view may have no data pointer, and binding that
// would store NULL instead of an empty text.
void bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text(statement, index, text.empty() ? "" : text.data(), int(text.size()), SQLITE_STATIC);
}

const char* const kPutSql =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";
const char* const kSelectAllSql = "SELECT key, value FROM prefs";

// Why an existing "prefs" table can't be used by this store, or "" when it can. Sets `exists`.
std::string layoutProblem(sqlite3* db, bool& exists) {
    QueryResult tables =
        query(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'");
    if (tables.rc != SQLITE_OK) return "cannot read the table list: " + tables.error;
    exists = tables.firstValue != "0";
    if (!exists) return {};
    for (const char* sql : {kPutSql, kSelectAllSql}) {
        sqlite3_stmt* probe = nullptr;
        const int rc = sqlite3_prepare_v2(db, sql, -1, &probe, nullptr);
        sqlite3_finalize(probe);
        if (rc != SQLITE_OK) return std::string("unexpected table layout: ") + sqlite3_errmsg(db);
    }
    return {};
}

// A text column with every byte, a NUL in the middle included.
std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, std::size_t(sqlite3_column_bytes(statement, column))) : std::string();
}

// Every row of an existing store. Fails as the damage check does when a row can't be read.
bool readRows(sqlite3* raw, std::vector<PrefsRow>& rows, int& rc, std::string& error) {
    sqlite3_stmt* select = nullptr;
    if ((rc = sqlite3_prepare_v2(raw, kSelectAllSql, -1, &select, nullptr)) != SQLITE_OK) {
        error = sqlite3_errmsg(raw);
        return false;
    }
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        std::string key = columnText(select, 0);
        const int type = sqlite3_column_type(select, 1);
        const sqlite3_int64 number = sqlite3_column_int64(select, 1);
        if (type == SQLITE_INTEGER && number >= INT_MIN && number <= INT_MAX) {
            rows.emplace_back(std::move(key), int(number));
        } else if (type == SQLITE_TEXT) {
            rows.emplace_back(std::move(key), columnText(select, 1));
        } else {
            Log::error("Preference store: key \"" + key + "\" holds neither a 32-bit integer nor a text; " +
                       "it reads as absent");
        }
    }
    error = sqlite3_errmsg(raw);
    sqlite3_finalize(select);
    return rc == SQLITE_DONE;
}

}  // namespace

PrefsDatabase::PrefsDatabase(sqlite3* db) : db_(db) {}

bool PrefsDatabase::prepareStatements() {
    struct Prepared {
        sqlite3_stmt** statement;
        const char* sql;
    };
    for (Prepared p : std::initializer_list<Prepared>{
             {&put_, kPutSql},
             {&erase_, "DELETE FROM prefs WHERE key = ?1"},
             {&eraseAll_, "DELETE FROM prefs"},
             // Takes the write lock at once, so a batch never fails halfway for want of it.
             {&begin_, "BEGIN IMMEDIATE"},
             {&commit_, "COMMIT"},
             {&rollback_, "ROLLBACK"},
         }) {
        if (sqlite3_prepare_v3(db_, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.statement, nullptr) != SQLITE_OK)
            return false;
    }
    return true;
}

PrefsDatabase::~PrefsDatabase() {
    // Its connection goes first, so that ours is the last one and folds the whole journal on closing.
    checkpointer_.reset();
    for (sqlite3_stmt* statement : {put_, erase_, eraseAll_, begin_, commit_, rollback_})
        sqlite3_finalize(statement);
    sqlite3_close_v2(db_);
}

PrefsDatabase::Opened PrefsDatabase::openFile(const std::filesystem::path& file) {
    return open(file.string(), false);
}

PrefsDatabase::Opened PrefsDatabase::open(const std::string& name, bool inMemory) {
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr); rc != SQLITE_OK) {
        std::string error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        sqlite3_close_v2(raw);
        return failure(rc, "cannot open the file", error);
    }
    std::unique_ptr<PrefsDatabase> db(new PrefsDatabase(raw));
    // Closing folds the journal into the main file and deletes it. Until the file has passed every
    // check, that must not happen: a damaged file and its journal are set aside as they were found.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    if (sqlite3_db_readonly(raw, "main") == 1) return failure(Outcome::Unusable, "the file is read-only");

    // The file is small (a few hundred keys), so checking it whole costs next to nothing, and it is the
    // one moment a damaged file can be set aside before the game relies on what it holds. The full
    // check, because the quick one misses rows out of key order, which is what a flipped bit in a key
    // looks like.
    QueryResult check = query(raw, "PRAGMA integrity_check");
    if (check.rc != SQLITE_OK) return failure(check.rc, "cannot read the file", check.error);
    if (check.firstValue != "ok")
        return failure(Outcome::Damaged, "integrity check failed: " + check.firstValue);

    // All that can show damage comes before anything is written, so that a damaged file is set aside
    // byte for byte as it was. A table of that name laid out otherwise is not a store of ours.
    bool tableExists = false;
    if (std::string problem = layoutProblem(raw, tableExists); !problem.empty())
        return failure(Outcome::Damaged, problem);
    Opened opened;
    if (tableExists) {
        int rc = SQLITE_OK;
        std::string error;
        if (!readRows(raw, opened.rows, rc, error)) return failure(rc, "cannot read the values", error);
    }

    bool journaled = false;
    if (!inMemory) {
        // Write-ahead journal with synchronous=NORMAL: a commit appends to the journal with an ordinary
        // write() and does not wait for the disk. Once write() returns the data sits in the operating
        // system's cache, which goes to disk whatever becomes of the process, so a crash or SIGKILL at
        // any moment keeps every committed batch and never shows half of one. FULL would add an fsync to
        // every commit, which guards only against the whole machine stopping (power loss, kernel panic);
        // in that case NORMAL alone may lose every commit since the previous fold, but the file still
        // opens consistent, because the journal's checksums drop any frame that was not written whole.
        // The worker bounds that loss: it syncs the journal within two seconds of a commit and at the
        // game's quiet moments, off the game's thread. Losing the last seconds of play on a power cut
        // is a fair price for hits that cost no fsync.
        QueryResult mode = query(raw, "PRAGMA journal_mode=WAL");
        if (mode.rc != SQLITE_OK) return failure(mode.rc, "cannot set up the journal", mode.error);
        journaled = mode.firstValue == "wal";
        if (!journaled)
            Log::info("Preference store: the file system refused a write-ahead journal, using \"" +
                      mode.firstValue + "\"; writes will be slower");
        if (sqlite3_exec(raw, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
            return failure(sqlite3_errcode(raw), "cannot set up the file", sqlite3_errmsg(raw));
    }

    // No declared type on the value column, so each row keeps the type it was written with.
    const char* schema =
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
    if (sqlite3_exec(raw, schema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return failure(sqlite3_errcode(raw), "cannot create the table", sqlite3_errmsg(raw));

    if (!db->prepareStatements())
        return failure(Outcome::Unusable, std::string("cannot prepare statements: ") + sqlite3_errmsg(raw));

    // A file can open and read well and still refuse every write (a damaged header that makes SQLite
    // take it as read-only, a folder where the journal's index file should be). One write, rolled
    // back, proves it takes them; otherwise the game would play on as if it were saving.
    if (int rc = sqlite3_exec(raw,
                              "BEGIN IMMEDIATE; INSERT INTO prefs (key, value) VALUES (char(1), 0) "
                              "ON CONFLICT (key) DO NOTHING",
                              nullptr, nullptr, nullptr);
        rc != SQLITE_OK) {
        // Refused as read-only by SQLite itself, not by the folder nor another process's lock: the
        // file will never take a write, however often the game starts.
        const bool readOnly = (rc & 0xff) == SQLITE_READONLY && rc != SQLITE_READONLY_DIRECTORY;
        Opened refused = failure(readOnly ? Outcome::ReadOnly : Outcome::Unusable,
                                 std::string("the file takes no writes: ") + sqlite3_errmsg(raw));
        sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
        refused.rows = std::move(opened.rows);
        return refused;
    }
    if (sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failure(Outcome::Unusable, std::string("the file takes no writes: ") + sqlite3_errmsg(raw));
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    if (journaled) {
        const std::filesystem::path path(name);
        db->folder_ = path.parent_path();
        db->fileName_ = path.filename().string();
        db->measureRoom();
        db->checkpointer_ = PrefsCheckpointer::start(name);
        // The hook replaces SQLite's folding on the committing thread; without a checkpointer that
        // stays as it is.
        if (db->checkpointer_) sqlite3_wal_hook(raw, &PrefsDatabase::onCommit, db.get());
    }

    opened.outcome = Outcome::Ready;
    opened.db = std::move(db);
    return opened;
}

bool PrefsDatabase::run(sqlite3_stmt* statement, const char* what) {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) {
        reportFailure(what, sqlite3_errmsg(db_));
        return false;
    }
    // Only a commit shows that writing works again: a rollback succeeds on a full disk too.
    if (statement != rollback_ && !inTransaction()) failing_ = false;
    return true;
}

void PrefsDatabase::reportFailure(const char* what, const std::string& detail) {
    // A full or failing disk fails every write; one line says it, thousands would bury everything else.
    // The same goes for a disk that fails every other write.
    if (failing_) return;
    failing_ = true;
    if (++failureReports_ > kMaxFailureReports) return;
    notes_.push_back(std::string("Preference store: ") + what + " failed: " + detail +
                     (failureReports_ == kMaxFailureReports ? "; further failures are not logged" : ""));
}

bool PrefsDatabase::put(std::string_view key, const PrefsValue& value) {
    bindText(put_, 1, key);
    std::visit(
        [this](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, int>) {
                sqlite3_bind_int(put_, 2, v);
            } else {
                bindText(put_, 2, v);
            }
        },
        value);
    return run(put_, "saving a value");
}

bool PrefsDatabase::erase(std::string_view key) {
    bindText(erase_, 1, key);
    return run(erase_, "deleting a value");
}

bool PrefsDatabase::eraseAll() { return run(eraseAll_, "deleting all values"); }

bool PrefsDatabase::begin() { return run(begin_, "starting a batch"); }
bool PrefsDatabase::commit() { return run(commit_, "committing a batch"); }
void PrefsDatabase::rollback() {
    if (inTransaction()) run(rollback_, "rolling back a batch");
}
bool PrefsDatabase::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

int PrefsDatabase::onCommit(void* self, sqlite3*, const char*, int journalFrames) {
    auto* db = static_cast<PrefsDatabase*>(self);
    db->checkpointer_->committed();
    if (journalFrames >= db->foldHereAfterFrames_) {
        const int rc =
            sqlite3_wal_checkpoint_v2(db->db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (rc == SQLITE_BUSY && journalFrames >= db->mustFoldAfterFrames_) db->checkpointer_->foldNow();
    } else if (journalFrames >= db->foldAfterFrames_) {
        db->checkpointer_->request();
    }
    // The checkpointer's thread may not log; its failures are noted from here.
    if (int rc = db->checkpointer_->takeFailure();
        rc != SQLITE_OK && ++db->failureReports_ <= kMaxFailureReports)
        db->notes_.push_back(std::string("Preference store: folding the journal into the file failed: ") +
                             sqlite3_errstr(rc));
    return SQLITE_OK;
}

void PrefsDatabase::checkpoint() {
    if (inTransaction()) return;
    measureRoom();
    // The worker folds the bulk; RESTART then waits for it to finish and makes the next write
    // start the journal over. A passive fold alone can give up when the worker is busy, and the
    // journal would go on growing. This is only called at quiet moments (scene changes, exit).
    if (checkpointer_) checkpointer_->foldNow();
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY)
        reportFailure("folding the journal into the file", sqlite3_errmsg(db_));
}

bool PrefsDatabase::writeAll(const std::vector<std::pair<std::string, std::optional<PrefsValue>>>& entries,
                             bool eraseEverythingFirst) {
    if (inTransaction()) return false;
    bool ok = begin() && (!eraseEverythingFirst || eraseAll());
    for (const auto& [key, value] : entries) {
        if (!ok) break;
        ok = value ? put(key, *value) : erase(key);
    }
    ok = ok && commit();
    if (!ok) rollback();
    return ok;
}

void PrefsDatabase::measureRoom() {
    if (folder_.empty()) return;
    struct statvfs disk {};
    if (statvfs(folder_.c_str(), &disk) != 0) return;
    std::error_code ec;
    const auto journal = std::filesystem::file_size(folder_ / (fileName_ + "-wal"), ec);
    const std::int64_t room =
        std::int64_t(disk.f_bavail) * std::int64_t(disk.f_frsize) + (ec ? 0 : std::int64_t(journal));
    const std::int64_t frames = room / kJournalFrameBytes;
    foldAfterFrames_ = int(std::clamp<std::int64_t>(frames / 8, kSmallestFold, kFoldAfterFrames));
    foldHereAfterFrames_ = int(std::clamp<std::int64_t>(frames / 4, 2 * kSmallestFold, kFoldHereAfterFrames));
    mustFoldAfterFrames_ = int(std::clamp<std::int64_t>(frames / 2, 4 * kSmallestFold, kMustFoldAfterFrames));
}

void PrefsDatabase::truncateJournal() {
    if (inTransaction()) return;
    if (checkpointer_) checkpointer_->foldNow();
    // On a disk with no room left this fails too when the main file would have to grow; the writes
    // then wait in memory.
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    measureRoom();
}

void PrefsDatabase::syncSoon() {
    if (checkpointer_) checkpointer_->syncSoon();
}

PrefsCheckpointer::Stats PrefsDatabase::workerStats() const {
    return checkpointer_ ? checkpointer_->stats() : PrefsCheckpointer::Stats{};
}

}  // namespace tf
