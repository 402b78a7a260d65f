// Song scores on SQLite: the scores, a jobs table of those still to verify (with the verifier
// that holds each and until when), and each song's board of accepted bests. Its own connection to
// the service's file; every change is one transaction, so a verdict and the board move together.
#include <chrono>
#include <mutex>

#include "score_store.h"
#include "sqlite_library.h"
#include "sqlite_statement.h"

namespace tf::server {
namespace {

// Takes in claimed song scores, queues each for a verifier and ranks the accepted ones per song
// and mode. A score enters through add, which writes it with a job; take lends the oldest due job
// under a numbered lease, and decide ends it, deleting the job, storing the verdict and, on
// acceptance, raising the player's best. The board reads, top and around, see only those bests, so
// a pending or refused score never shows there. The methods share one connection behind one mutex.
const char* const kScoreSchema = R"sql(
CREATE TABLE IF NOT EXISTS scores (
    id        INTEGER PRIMARY KEY,
    player_id TEXT NOT NULL,
    song      TEXT NOT NULL,
    mode      TEXT NOT NULL,
    score     INTEGER NOT NULL,
    replay    TEXT NOT NULL,
    state     INTEGER NOT NULL,  -- 0 pending, 1 accepted, 2 refused
    reason    TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS score_jobs (
    score_id    INTEGER PRIMARY KEY,
    verifier    TEXT NOT NULL DEFAULT '',
    taken_at    INTEGER NOT NULL DEFAULT 0,  -- unix ms; 0: never handed out
    handed      INTEGER NOT NULL DEFAULT 0   -- hand-overs so far: names the lease
);
CREATE INDEX IF NOT EXISTS score_jobs_by_age ON score_jobs(taken_at, score_id);
CREATE TABLE IF NOT EXISTS song_bests (
    song      TEXT NOT NULL,
    mode      TEXT NOT NULL,
    player_id TEXT NOT NULL,
    score     INTEGER NOT NULL,
    reached   INTEGER NOT NULL,  -- the accepted score's id: lower reached it first
    PRIMARY KEY (song, mode, player_id)
);
CREATE INDEX IF NOT EXISTS song_bests_by_rank ON song_bests(song, mode, score DESC, reached);
-- The operator's counts of verdicts read this, not the scores with their replays.
CREATE INDEX IF NOT EXISTS scores_by_state ON scores(state);
)sql";

// Wall-clock time rather than a steady clock, because taken_at is kept in the file and must still
// compare after a restart.
std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// sqlite3_close refuses a connection that has unfinalised statements. Here each Statement is a
// local of one method, so none is left when the store goes.
struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

class SqliteScoreStore final : public ScoreStore {
public:
    explicit SqliteScoreStore(const std::string& path) {
        configureSqliteLibrary();
        sqlite3* opened = nullptr;
        const int rc = sqlite3_open_v2(
            path.c_str(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        // Owned before rc is checked: SQLite usually hands back a handle even when the open fails,
        // and it must still be closed. The error text below is read from it too.
        db_.reset(opened);
        if (rc != SQLITE_OK)
            throw std::runtime_error("cannot open the store " + path + ": " +
                                     (opened ? sqlite3_errmsg(opened) : "out of memory"));
        sqlite3_busy_timeout(db(), 5000);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        exec(kScoreSchema);
    }

    std::string add(const ScoreClaim& c) override {
        std::lock_guard lock(mutex_);
        Transaction t(*this);
        Statement insert(
            db(),
            "INSERT INTO scores(player_id, song, mode, score, replay, state) VALUES (?, ?, ?, ?, ?, 0)");
        insert.bind(c.playerId, c.song, c.mode, c.score, c.replay).run();
        // The rowid is the score's id. The mutex keeps any other insert on this connection from
        // coming between the two statements.
        const std::int64_t id = sqlite3_last_insert_rowid(db());
        // The job starts from the table's defaults, taken_at 0 and handed 0, so it is due at once
        // and its first hand-over is lease 1.
        Statement job(db(), "INSERT INTO score_jobs(score_id) VALUES (?)");
        job.bind(id).run();
        t.commit();
        return std::to_string(id);
    }

    std::optional<ScoreRecord> find(const std::string& id) override {
        // An id that is not a plain number cannot name a score, so it is answered as not found
        // without touching the database.
        const auto n = number(id);
        if (!n) return std::nullopt;
        std::lock_guard lock(mutex_);
        Statement q(db(),
                    "SELECT player_id, song, mode, score, replay, state, reason FROM scores WHERE id = ?");
        q.bind(*n);
        if (!q.step()) return std::nullopt;
        ScoreRecord r;
        r.id = id;
        r.claim = {q.text(0), q.text(1), q.text(2), q.integer(3), q.text(4)};
        r.state = ScoreState(q.integer(5));
        r.reason = q.text(6);
        q.run();
        return r;
    }

    // Lends one due job, or returns nothing when none is due. With a 60 second lease at now =
    // 1,000,000 the cutoff is 940,000: a job taken at 930,000 is lent again, one taken at 950,000
    // is not.
    std::optional<ScoreJob> take(const std::string& verifier, int leaseSeconds) override {
        std::lock_guard lock(mutex_);
        Transaction t(*this);
        const std::int64_t now = nowMs();
        // Never handed out first (taken at 0), then the one held longest past the lease.
        Statement pick(
            db(),
            "UPDATE score_jobs SET verifier = ?1, taken_at = ?2, handed = handed + 1 WHERE score_id = "
            "(SELECT score_id FROM score_jobs WHERE taken_at <= ?3 ORDER BY taken_at, score_id "
            "LIMIT 1) RETURNING score_id, handed");
        pick.bind(verifier, now, now - std::int64_t(leaseSeconds) * 1000);
        if (!pick.step()) return std::nullopt;
        ScoreJob job;
        const std::int64_t id = pick.integer(0);
        job.id = std::to_string(id);
        job.lease = std::to_string(pick.integer(1));
        // Finishes the UPDATE once its columns are read; SQLite refuses a COMMIT while a write
        // statement is still running.
        pick.run();
        Statement q(db(), "SELECT player_id, song, mode, score, replay FROM scores WHERE id = ?");
        q.bind(id);
        // Throwing here rolls the hand-over back, so the job keeps its former verifier, time and
        // lease number.
        if (!q.step()) throw StorageUnavailable("sqlite: a queued score is missing");
        job.claim = {q.text(0), q.text(1), q.text(2), q.integer(3), q.text(4)};
        q.run();
        t.commit();
        return job;
    }

    // Returns false when the verdict does not count. If score 12 went out as lease 1 and later as
    // lease 2, a verdict under lease 1 matches no job and changes nothing. Only the number is
    // compared, not the time: an overdue verifier still decides if nobody took the job since.
    bool decide(const ScoreJob& job, bool accepted, const std::string& reason) override {
        const auto id = number(job.id);
        if (!id) return false;
        std::lock_guard lock(mutex_);
        Transaction t(*this);
        // Only the score's last hand-over may decide it, and only once.
        Statement held(db(), "DELETE FROM score_jobs WHERE score_id = ? AND handed = ?");
        held.bind(*id, std::int64_t(std::stoll(job.lease))).run();
        if (held.changes() == 0) return false;
        Statement verdict(db(), "UPDATE scores SET state = ?, reason = ? WHERE id = ? AND state = 0");
        verdict.bind(std::int64_t(accepted ? 1 : 2), accepted ? std::string() : reason, *id).run();
        // Leaving without a commit also brings back the job row deleted above.
        if (verdict.changes() == 0) return false;
        if (accepted) {
            // The row is built from job.claim, not read again from scores, so the caller must
            // return the claim as take gave it. An equal score does not replace the best, so the
            // player keeps the earlier `reached` and the place among ties.
            Statement best(
                db(),
                "INSERT INTO song_bests(song, mode, player_id, score, reached) VALUES (?, ?, ?, ?, ?) "
                "ON CONFLICT(song, mode, player_id) DO UPDATE SET score = excluded.score, "
                "reached = excluded.reached WHERE excluded.score > song_bests.score");
            best.bind(job.claim.song, job.claim.mode, job.claim.playerId, job.claim.score, *id).run();
        }
        t.commit();
        return true;
    }

    std::vector<SongBoardEntry> top(const std::string& song, const std::string& mode, int max) override {
        std::lock_guard lock(mutex_);
        return window(song, mode, 0, max);
    }

    std::vector<SongBoardEntry> around(const std::string& song, const std::string& mode,
                                       const std::string& playerId, int max) override {
        std::lock_guard lock(mutex_);
        Transaction t(*this);
        Statement count(db(), "SELECT COUNT(*) FROM song_bests WHERE song = ? AND mode = ?");
        count.bind(song, mode);
        count.step();
        const std::int64_t n = count.integer(0);
        count.run();
        std::int64_t rank = n;  // no score: below everyone
        Statement mine(db(),
                       "SELECT score, reached FROM song_bests WHERE song = ? AND mode = ? AND player_id = ?");
        mine.bind(song, mode, playerId);
        if (mine.step()) {
            const std::int64_t score = mine.integer(0), reached = mine.integer(1);
            mine.run();
            // The number of bests ahead is the zero-based rank. With 900 (id 4), 700 (id 5) and
            // 700 (id 8), the player of id 8 has two ahead and gets rank 2.
            Statement ahead(db(),
                            "SELECT COUNT(*) FROM song_bests WHERE song = ?1 AND mode = ?2 AND "
                            "(score > ?3 OR (score = ?3 AND reached < ?4))");
            ahead.bind(song, mode, score, reached);
            ahead.step();
            rank = ahead.integer(0);
            ahead.run();
        }
        // The transaction is still open, so rank, n and the rows come from the same state of the
        // board even if another connection writes to the file.
        auto out = window(song, mode, aroundWindowStart(rank, n, max), max);
        t.commit();
        return out;
    }

    ScoreCounts counts() override {
        std::lock_guard lock(mutex_);
        ScoreCounts out;
        // Every score still to decide has its job, held or not.
        Statement jobs(db(), "SELECT COUNT(*) FROM score_jobs");
        if (jobs.step()) out.pending = jobs.integer(0);
        jobs.run();
        // Pending scores are left out here, as the jobs have counted them; the filter leaves 1 for
        // accepted and 2 for refused.
        Statement decided(db(), "SELECT state, COUNT(*) FROM scores WHERE state IN (1, 2) GROUP BY state");
        while (decided.step()) (decided.integer(0) == 1 ? out.accepted : out.refused) = decided.integer(1);
        return out;
    }

private:
    // Takes the write lock at the start, so nothing can change between a method's reads and its
    // writes. Declare it after the mutex lock and before the statements: they are then finalised
    // before a rollback, which itself runs under the lock.
    struct Transaction {
        explicit Transaction(SqliteScoreStore& s) : s(s) { s.exec("BEGIN IMMEDIATE"); }
        ~Transaction() {
            // Calls SQLite directly because exec throws, which a destructor must not do.
            if (!done) sqlite3_exec(s.db(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
        void commit() {
            s.exec("COMMIT");
            done = true;
        }
        SqliteScoreStore& s;
        bool done = false;
    };

    // The caller holds mutex_. Positions count from start: with start 3 the rows get 3, 4, 5. The
    // accounts table comes from the service storage's schema, not from kScoreSchema, and must
    // exist in the file; a player with no account row is still listed, without a name.
    std::vector<SongBoardEntry> window(const std::string& song, const std::string& mode, std::int64_t start,
                                       int max) {
        Statement q(
            db(),
            "SELECT b.player_id, a.display_name, b.score FROM song_bests b LEFT JOIN accounts a ON "
            "a.player_id = b.player_id WHERE b.song = ? AND b.mode = ? ORDER BY b.score DESC, b.reached "
            "LIMIT ? OFFSET ?");
        q.bind(song, mode, std::int64_t(max), start);
        std::vector<SongBoardEntry> out;
        while (q.step())
            out.push_back({start + std::int64_t(out.size()), q.text(0), q.optionalText(1), q.integer(2)});
        return out;
    }

    static std::optional<std::int64_t> number(const std::string& id) {
        // Eighteen digits always fit a signed 64-bit integer, so stoll cannot overflow.
        if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        return std::stoll(id);
    }

    void exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db(), sql, nullptr, nullptr, &err) != SQLITE_OK) {
            // Copied before sqlite3_free, since SQLite allocated the message.
            std::string why = err ? err : "unknown error";
            sqlite3_free(err);
            throw StorageUnavailable("sqlite: " + why);
        }
    }
    sqlite3* db() const { return db_.get(); }

    std::unique_ptr<sqlite3, CloseDb> db_;
    // Held for the whole of each public method that uses the connection, which was opened with
    // NOMUTEX and so has no lock of its own.
    std::mutex mutex_;
};

}  // namespace

std::unique_ptr<ScoreStore> openSqliteScoreStore(const std::string& path) {
    return std::make_unique<SqliteScoreStore>(path);
}

}  // namespace tf::server
