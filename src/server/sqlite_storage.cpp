// The embedded engine: one SQLite file in WAL mode, and beside it in memory every board's order
// (BoardRanks), rebuilt from the file at each open, so a rank costs O(log n). The windows above
// and below a player are keyset reads on the (statistic, value, early) index.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

#include "board_ranks.h"
#include "sqlite_library.h"
#include "sqlite_statement.h"
#include "storage.h"

namespace tf::server {
namespace {

const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
    player_id    TEXT PRIMARY KEY,
    custom_id    TEXT NOT NULL UNIQUE,
    display_name TEXT
);
CREATE TABLE IF NOT EXISTS sessions (
    selector   TEXT PRIMARY KEY,
    verifier   TEXT NOT NULL,
    player_id  TEXT NOT NULL,
    expires_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS accounts_by_name ON accounts(display_name COLLATE NOCASE);
CREATE INDEX IF NOT EXISTS sessions_by_expiry ON sessions(expires_at);
CREATE TABLE IF NOT EXISTS statistics (
    statistic TEXT NOT NULL,
    player_id TEXT NOT NULL,
    value     INTEGER NOT NULL,
    -- Minus the reach order: among equal values the higher `early` was reached first, so one
    -- row-value comparison (value, early) orders the whole board and walks one index.
    early     INTEGER NOT NULL,
    PRIMARY KEY (statistic, player_id)
);
CREATE INDEX IF NOT EXISTS statistics_by_rank ON statistics(statistic, value, early);
CREATE TABLE IF NOT EXISTS counters (name TEXT PRIMARY KEY, n INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS statistic_pace (
    statistic TEXT NOT NULL,
    player_id TEXT NOT NULL,
    value     INTEGER NOT NULL,
    at        INTEGER NOT NULL,
    PRIMARY KEY (statistic, player_id)
) WITHOUT ROWID;
INSERT OR IGNORE INTO counters VALUES ('reached', 0);
)sql";

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
// Owned from the moment sqlite3_open_v2 hands it over: a check or a statement that fails after
// the open must not leave the file open behind it (each failed open would keep a descriptor and
// the page cache, and the game opens again on every request until one works).
using DatabaseHandle = std::unique_ptr<sqlite3, CloseDatabase>;

// One connection with its prepared statements, used by one thread at a time.
class Connection {
public:
    Connection(const std::string& path, bool writer, BoardRanks& ranks, StoreCheck check = StoreCheck::Quick)
        : ranks_(ranks) {
        configureSqliteLibrary();
        int flags = writer ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
        sqlite3* opened = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &opened, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        db_.reset(opened);
        if (rc != SQLITE_OK)
            throw std::runtime_error("cannot open the store " + path + ": " +
                                     (opened ? sqlite3_errmsg(opened) : "out of memory"));
        sqlite3_busy_timeout(db(), 2000);
        // The last connection to close would fold the journal into the file and sync it, which
        // holds up a closing game (the offline leaderboard) or server for tens of milliseconds,
        // at worst hundreds. Every commit is safe in the journal already; the next open folds it.
        sqlite3_db_config(db(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (writer) {
            // Everything that can show damage runs before the first write, so that a damaged file
            // can be set aside byte for byte as it was found.
            checkFile(check);
            exec("PRAGMA journal_mode=WAL");
            exec("PRAGMA synchronous=NORMAL");
            exec(kSchema);
        }
        prepare(writer);
    }
    ~Connection() { statements_.clear(); }

    // Lookup and insert share one lock, so two first log-ins of the same customId through this
    // connection cannot both insert. The insert ignores conflicts, and a change count of 0 is
    // reported as a taken id, for the caller to retry with another candidate.
    std::optional<Account> logIn(const std::string& customId, bool create, const std::string& candidate,
                                 bool* idTaken) {
        std::lock_guard lock(mutex_);
        if (idTaken) *idTaken = false;
        auto& find = *findAccount_;
        find.bind(customId);
        if (find.step()) {
            Account a{find.text(0), find.optionalText(1), false};
            find.run();
            return a;
        }
        if (!create) return std::nullopt;
        auto& insert = *insertAccount_;
        insert.bind(candidate, customId).run();
        if (insert.changes() == 0) {
            if (idTaken) *idTaken = true;
            return std::nullopt;
        }
        return Account{candidate, std::nullopt, true};
    }

    void putSession(const std::string& selector, const Session& s) {
        std::lock_guard lock(mutex_);
        insertSession_->bind(selector, s.verifier, s.playerId, s.expiresAt).run();
    }
    std::optional<Session> findSession(const std::string& selector) {
        std::lock_guard lock(mutex_);
        return sessionOf(selector);
    }
    void extendSession(const std::string& selector, std::int64_t expiresAt) {
        std::lock_guard lock(mutex_);
        extendSession_->bind(expiresAt, selector).run();
    }
    void purgeSessions(std::int64_t now) {
        std::lock_guard lock(mutex_);
        purgeSessions_->bind(now).run();
    }

    void setDisplayName(const std::string& playerId, const std::string& name) {
        std::lock_guard lock(mutex_);
        setName_->bind(name, playerId).run();
    }

    void submitStatistic(const std::string& statistic, const std::string& playerId, std::int64_t value) {
        std::lock_guard lock(mutex_);
        Transaction t(*this);
        const auto move = raise(statistic, playerId, value);
        if (!move) return t.commit();
        auto board = ranks_.exclusive();
        t.commit();
        ranks_.apply(*move);
    }

    // Every board's order as the file holds it; at open, before anyone reads.
    void loadRanks() {
        std::lock_guard lock(mutex_);
        auto board = ranks_.exclusive();
        ranks_.clear();
        Statement all(db(), "SELECT statistic, value, early FROM statistics");
        all.bind();
        while (all.step()) ranks_.apply({all.text(0), std::nullopt, {all.integer(1), all.integer(2)}});
    }

    std::optional<StatisticPace> pace(const std::string& statistic, const std::string& playerId) {
        std::lock_guard lock(mutex_);
        auto& q = *findPace_;
        q.bind(statistic, playerId);
        if (!q.step()) return std::nullopt;
        StatisticPace p{q.integer(0), q.integer(1)};
        q.run();
        return p;
    }
    void putPace(const std::string& statistic, const std::string& playerId, const StatisticPace& p) {
        std::lock_guard lock(mutex_);
        putPace_->bind(statistic, playerId, p.value, p.at).run();
    }

    std::vector<LeaderboardEntry> around(const std::string& statistic, const std::string& playerId, int max) {
        std::lock_guard lock(mutex_);
        // One moment for the rank and both windows: no commit lands between this snapshot's
        // first read and its last, so the counts in memory are the snapshot's.
        auto board = ranks_.shared();
        Transaction t(*this);
        auto out = window(statistic, playerId, max);
        t.commit();
        return out;
    }

    // The session and its player's window from one snapshot, on one connection.
    SessionWindow aroundSession(const std::string& statistic, const std::string& selector, int max) {
        std::lock_guard lock(mutex_);
        auto board = ranks_.shared();
        Transaction t(*this);
        SessionWindow w;
        w.session = sessionOf(selector);
        if (w.session) w.entries = window(statistic, w.session->playerId, max);
        t.commit();
        return w;
    }

    std::vector<LeaderboardEntry> top(const std::string& statistic, int count) {
        std::lock_guard lock(mutex_);
        std::vector<LeaderboardEntry> out;
        auto& q = *head_;
        q.bind(statistic, count);
        while (q.step()) out.push_back(entryFrom(q));
        for (size_t i = 0; i < out.size(); ++i) out[i].position = static_cast<std::int64_t>(i);
        return out;
    }

    std::vector<std::string> playersNamed(const std::string& name, int limit) {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        auto& q = *named_;
        q.bind(name, limit);
        while (q.step()) out.push_back(q.text(0));
        return out;
    }

    void ping() {
        std::lock_guard lock(mutex_);
        ping_->bind().run();
    }

    void seed(const std::string& statistic, const std::vector<SeedPlayer>& players) {
        std::lock_guard lock(mutex_);
        Transaction t(*this);
        Statement account(
            db(), "INSERT OR IGNORE INTO accounts(player_id, custom_id, display_name) VALUES (?, ?, ?)");
        std::vector<BoardRanks::Move> moves;
        for (const auto& p : players) {
            account.bind(p.playerId, p.customId, p.displayName).run();
            if (auto move = raise(statistic, p.playerId, p.value)) moves.push_back(std::move(*move));
        }
        auto board = ranks_.exclusive();
        t.commit();
        for (const auto& m : moves) ranks_.apply(m);
    }

private:
    struct Transaction {
        explicit Transaction(Connection& s) : s(s) { s.begin_->bind().run(); }
        ~Transaction() {
            if (!done) sqlite3_exec(s.db(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
        void commit() {
            s.commit_->bind().run();
            done = true;
        }
        Connection& s;
        bool done = false;
    };

    // The window of `max` around the player, inside the caller's read transaction and under its
    // shared hold on the ranks.
    std::vector<LeaderboardEntry> window(const std::string& statistic, const std::string& playerId, int max) {
        auto& cur = *currentStatistic_;
        cur.bind(statistic, playerId);
        std::vector<LeaderboardEntry> out;
        if (!cur.step()) {
            // No value yet: the bottom of the board, where a player with nothing stands.
            const std::int64_t n = ranks_.size(statistic);
            out.reserve(static_cast<size_t>(max));
            auto& tail = *tail_;
            tail.bind(statistic, max);
            while (tail.step()) out.push_back(entryFrom(tail));
            std::reverse(out.begin(), out.end());
            std::int64_t first = n - static_cast<std::int64_t>(out.size());
            for (size_t i = 0; i < out.size(); ++i) out[i].position = first + static_cast<std::int64_t>(i);
            return out;
        }
        std::int64_t value = cur.integer(0), early = cur.integer(1);
        LeaderboardEntry me{0, playerId, cur.optionalText(2), value};
        cur.run();

        // Centre on the player, then lean towards whichever side has places to give. The counts
        // in memory say how many places each side has, so only the rows shown are read.
        const std::int64_t rank = ranks_.ahead(statistic, {value, early}), n = ranks_.size(statistic);
        const std::int64_t start = aroundWindowStart(rank, n, max);
        // Never below 0: SQLite reads a negative LIMIT as none, the whole board past the player.
        const std::int64_t shownAbove = std::max<std::int64_t>(0, rank - start),
                           shownBelow = std::max<std::int64_t>(0, std::min(start + max, n) - rank - 1);
        out.reserve(static_cast<size_t>(max));
        auto& qa = *above_;
        qa.bind(statistic, value, early, shownAbove);
        while (qa.step()) out.push_back(entryFrom(qa));
        std::reverse(out.begin(), out.end());  // read nearest first
        const std::int64_t first = rank - static_cast<std::int64_t>(out.size());
        out.push_back(me);
        auto& qb = *below_;
        qb.bind(statistic, value, early, shownBelow);
        while (qb.step()) out.push_back(entryFrom(qb));
        for (size_t i = 0; i < out.size(); ++i) out[i].position = first + static_cast<std::int64_t>(i);
        return out;
    }

    std::optional<Session> sessionOf(const std::string& selector) {
        auto& q = *findSession_;
        q.bind(selector);
        if (!q.step()) return std::nullopt;
        Session s{q.text(0), q.text(1), q.integer(2)};
        q.run();
        return s;
    }

    // Relies on the column order shared by above_, below_ and tail_: player id, name, value. The
    // position is a placeholder that around fills in.
    static LeaderboardEntry entryFrom(Statement& q) {
        return {0, q.text(0), q.optionalText(1), q.integer(2)};
    }

    // Writes a value that beats the player's kept one, inside the caller's transaction; the move
    // it makes on the board, if any, for the caller to apply once the commit is done.
    std::optional<BoardRanks::Move> raise(const std::string& statistic, const std::string& playerId,
                                          std::int64_t value) {
        auto& cur = *currentValue_;
        cur.bind(statistic, playerId);
        std::optional<BoardRanks::Place> was;
        if (cur.step()) {
            was = BoardRanks::Place{cur.integer(0), cur.integer(1)};
            cur.run();
            if (value <= was->value) return std::nullopt;
        }
        const std::int64_t early = -nextReached();
        upsertStatistic_->bind(statistic, playerId, value, early).run();
        return BoardRanks::Move{statistic, was, {value, early}};
    }

    // Call it inside a writer's transaction with the lock held: the increment then commits or
    // rolls back together with the statistic that uses the number.
    std::int64_t nextReached() {
        auto& q = *nextReached_;
        q.bind();
        if (!q.step()) throw StorageUnavailable("sqlite: the reach counter is missing");
        std::int64_t n = q.integer(0);
        q.run();
        return n;
    }

    // SQLite reads a broken file as far as it can and a bit flipped in a row as a valid row,
    // so the open is the one moment to refuse a file before anyone relies on what it holds.
    // The whole check finds a flipped bit in a key too, which shows only as rows out of order.
    void checkFile(StoreCheck check) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(
            db(), check == StoreCheck::Whole ? "PRAGMA integrity_check(1)" : "PRAGMA quick_check(1)", -1,
            &raw, nullptr);
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
        std::string verdict;
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(raw);
            if (rc == SQLITE_ROW) {
                auto text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
                verdict = text ? text : "";
                rc = SQLITE_OK;
            }
        }
        const int primary = rc & 0xFF;
        if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
            throw StoreDamaged(std::string("the file cannot be read as a database: ") + sqlite3_errmsg(db()));
        if (rc != SQLITE_OK)
            throw std::runtime_error(std::string("cannot read the store: ") + sqlite3_errmsg(db()));
        if (verdict != "ok") throw StoreDamaged("the integrity check failed: " + verdict);

        // A table of ours laid out otherwise is not a store of ours: the statements would fail on
        // every request.
        static const std::pair<const char*, std::vector<const char*>> kTables[] = {
            {"accounts", {"player_id", "custom_id", "display_name"}},
            {"sessions", {"selector", "verifier", "player_id", "expires_at"}},
            {"statistics", {"statistic", "player_id", "value", "early"}},
            {"counters", {"name", "n"}},
            {"statistic_pace", {"statistic", "player_id", "value", "at"}},
        };
        Statement columns(db(), "SELECT name FROM pragma_table_info(?)");
        for (const auto& [table, wanted] : kTables) {
            std::vector<std::string> found;
            columns.bind(std::string(table));
            while (columns.step()) found.push_back(columns.text(0));
            if (found.empty()) continue;  // made below
            for (const char* column : wanted)
                if (std::find(found.begin(), found.end(), column) == found.end())
                    throw StoreDamaged(std::string("the table ") + table + " has no column " + column);
        }
    }

    void exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db(), sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string why = err ? err : "unknown error";
            sqlite3_free(err);
            throw std::runtime_error("cannot prepare the store: " + why);
        }
    }

    Statement* make(const char* sql) {
        statements_.push_back(std::make_unique<Statement>(db(), sql));
        return statements_.back().get();
    }

    void prepare(bool writer) {
        // A writer takes the write lock at once; a reader's transaction is a snapshot of the file.
        begin_ = make(writer ? "BEGIN IMMEDIATE" : "BEGIN");
        commit_ = make("COMMIT");
        ping_ = make("SELECT 1");
        findAccount_ = make("SELECT player_id, display_name FROM accounts WHERE custom_id = ?");
        insertAccount_ = make("INSERT OR IGNORE INTO accounts(player_id, custom_id) VALUES (?, ?)");
        insertSession_ = make(
            "INSERT OR REPLACE INTO sessions(selector, verifier, player_id, expires_at) VALUES (?, ?, ?, ?)");
        findSession_ = make("SELECT player_id, verifier, expires_at FROM sessions WHERE selector = ?");
        extendSession_ = make("UPDATE sessions SET expires_at = ? WHERE selector = ?");
        purgeSessions_ = make("DELETE FROM sessions WHERE expires_at < ?");
        setName_ = make("UPDATE accounts SET display_name = ? WHERE player_id = ?");
        currentValue_ = make("SELECT value, early FROM statistics WHERE statistic = ? AND player_id = ?");
        nextReached_ = make("UPDATE counters SET n = n + 1 WHERE name = 'reached' RETURNING n");
        upsertStatistic_ = make(
            "INSERT INTO statistics(statistic, player_id, value, early) VALUES (?, ?, ?, ?) "
            "ON CONFLICT(statistic, player_id) DO UPDATE SET value = excluded.value, early = excluded.early "
            "WHERE excluded.value > statistics.value");
        currentStatistic_ = make(
            "SELECT s.value, s.early, a.display_name FROM statistics s LEFT JOIN accounts a ON a.player_id = "
            "s.player_id "
            "WHERE s.statistic = ? AND s.player_id = ?");
        above_ = make(
            "SELECT s.player_id, a.display_name, s.value FROM statistics s LEFT JOIN accounts a ON "
            "a.player_id = s.player_id "
            "WHERE s.statistic = ?1 AND (s.value, s.early) > (?2, ?3) ORDER BY s.value ASC, s.early ASC "
            "LIMIT ?4");
        below_ = make(
            "SELECT s.player_id, a.display_name, s.value FROM statistics s LEFT JOIN accounts a ON "
            "a.player_id = s.player_id "
            "WHERE s.statistic = ?1 AND (s.value, s.early) < (?2, ?3) ORDER BY s.value DESC, s.early DESC "
            "LIMIT ?4");
        if (writer) {
            findPace_ = make("SELECT value, at FROM statistic_pace WHERE statistic = ? AND player_id = ?");
            putPace_ = make(
                "INSERT OR REPLACE INTO statistic_pace(statistic, player_id, value, at) VALUES (?, ?, ?, ?)");
        }
        tail_ = make(
            "SELECT s.player_id, a.display_name, s.value FROM statistics s LEFT JOIN accounts a ON "
            "a.player_id = s.player_id "
            "WHERE s.statistic = ? ORDER BY s.value ASC, s.early ASC LIMIT ?");
        head_ = make(
            "SELECT s.player_id, a.display_name, s.value FROM statistics s LEFT JOIN accounts a ON "
            "a.player_id = s.player_id "
            "WHERE s.statistic = ? ORDER BY s.value DESC, s.early DESC LIMIT ?");
        named_ = make(
            "SELECT player_id FROM accounts WHERE display_name = ? COLLATE NOCASE ORDER BY rowid LIMIT ?");
    }

    sqlite3* db() const { return db_.get(); }

    BoardRanks& ranks_;
    DatabaseHandle db_;  // declared before the statements, so it closes after they are finalised
    std::mutex mutex_;
    std::vector<std::unique_ptr<Statement>> statements_;
    Statement *begin_, *commit_, *ping_, *findAccount_, *insertAccount_, *insertSession_, *findSession_,
        *extendSession_, *purgeSessions_, *setName_, *currentValue_, *nextReached_, *upsertStatistic_,
        *currentStatistic_, *above_, *below_, *tail_, *head_, *named_;
    Statement *findPace_ = nullptr, *putPace_ = nullptr;  // the writer's
};

// Read connections lent to one request at a time, opened as requests need them, up to `most`
// (about one a core: more readers than cores only take turns). A request takes whichever is idle
// instead of queueing behind a busy one, and the last one given back is the next one lent, so
// the connections in use keep their page caches warm.
class ReaderPool {
public:
    ReaderPool(const std::string& path, BoardRanks& ranks, unsigned most)
        : path_(path), ranks_(ranks), most_(most) {}

    class Lease {
    public:
        Lease(ReaderPool& pool, std::unique_ptr<Connection> c) : pool_(pool), c_(std::move(c)) {}
        ~Lease() { pool_.giveBack(std::move(c_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection& operator*() const { return *c_; }

    private:
        ReaderPool& pool_;
        std::unique_ptr<Connection> c_;
    };

    Lease take() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (!idle_.empty()) {
                auto c = std::move(idle_.back());
                idle_.pop_back();
                return Lease(*this, std::move(c));
            }
            if (opened_ < most_) {
                ++opened_;
                lock.unlock();
                try {
                    return Lease(*this, std::make_unique<Connection>(path_, false, ranks_));
                } catch (...) {
                    lock.lock();
                    --opened_;
                    freed_.notify_one();
                    throw;
                }
            }
            freed_.wait(lock);
        }
    }

private:
    void giveBack(std::unique_ptr<Connection> c) {
        {
            std::lock_guard lock(mutex_);
            idle_.push_back(std::move(c));
        }
        freed_.notify_one();
    }

    std::string path_;
    BoardRanks& ranks_;
    const unsigned most_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Connection>> idle_;
    unsigned opened_ = 0;
};

// The board's order lives in this process's memory, so a second process writing the same file
// would leave it wrong without a word: the first to open a file holds it until it closes it.
// (A lock of its own kind: closing any descriptor of the file drops the process's POSIX locks,
// SQLite's among them, so this descriptor is closed only after every connection is.)
class SoleUser {
public:
    explicit SoleUser(const std::string& path) {
        if (path.empty() || path == ":memory:") return;
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) return;  // SQLite's own open says why
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd_);
            fd_ = -1;
            throw StorageUnavailable("the store " + path + " is open in another process");
        }
    }
    ~SoleUser() {
        if (fd_ >= 0) ::close(fd_);
    }
    SoleUser(const SoleUser&) = delete;
    SoleUser& operator=(const SoleUser&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

// One writer and a few readers: WAL lets the readers run side by side with each other and with the
// writer, so leaderboard reads and ticket checks do not queue behind one connection.
class SqliteStorage final : public Storage {
public:
    SqliteStorage(const std::string& path, StoreCheck check)
        : path_(checkedSize(path)), soleUser_(path_), writer_(path_, true, ranks_, check) {
        writer_.loadRanks();
        // A database in memory is the writer's alone: another connection would open another one.
        if (path != ":memory:" && !path.empty())
            readers_.emplace(path_, ranks_, std::clamp(std::thread::hardware_concurrency(), 2u, 16u));
    }
    std::optional<Account> logIn(const std::string& customId, bool create, const std::string& candidate,
                                 bool* idTaken) override {
        return writer_.logIn(customId, create, candidate, idTaken);
    }
    void putSession(const std::string& selector, const Session& s) override {
        writer_.putSession(selector, s);
    }
    std::optional<Session> findSession(const std::string& selector) override {
        return read([&](Connection& c) { return c.findSession(selector); });
    }
    void extendSession(const std::string& selector, std::int64_t at) override {
        writer_.extendSession(selector, at);
    }
    void purgeSessions(std::int64_t now) override { writer_.purgeSessions(now); }
    void setDisplayName(const std::string& playerId, const std::string& name) override {
        writer_.setDisplayName(playerId, name);
    }
    void submitStatistic(const std::string& statistic, const std::string& playerId,
                         std::int64_t value) override {
        writer_.submitStatistic(statistic, playerId, value);
    }
    std::vector<LeaderboardEntry> around(const std::string& statistic, const std::string& playerId,
                                         int max) override {
        return read([&](Connection& c) { return c.around(statistic, playerId, max); });
    }
    SessionWindow aroundSession(const std::string& statistic, const std::string& selector, int max) override {
        return read([&](Connection& c) { return c.aroundSession(statistic, selector, max); });
    }
    // From the writer, which writes the next one: a reader could be a commit behind.
    std::optional<StatisticPace> pace(const std::string& statistic, const std::string& playerId) override {
        return writer_.pace(statistic, playerId);
    }
    void putPace(const std::string& statistic, const std::string& playerId, const StatisticPace& p) override {
        writer_.putPace(statistic, playerId, p);
    }
    std::vector<LeaderboardEntry> top(const std::string& statistic, int count) override {
        return read([&](Connection& c) { return c.top(statistic, count); });
    }
    std::vector<std::string> playersNamed(const std::string& name, int limit) override {
        return read([&](Connection& c) { return c.playersNamed(name, limit); });
    }
    std::string engine() const override { return "sqlite"; }
    void ping() override { writer_.ping(); }
    void seed(const std::string& statistic, const std::vector<SeedPlayer>& players) override {
        writer_.seed(statistic, players);
    }

private:
    // SQLite takes a file shorter than its 100-byte header as an empty database, which would
    // start a fresh board over whatever the file was. An empty file with no journal beside it is
    // the one exception: SQLite makes the file before it writes a byte, so an open killed before
    // its schema leaves exactly that, and it held nothing to lose.
    static const std::string& checkedSize(const std::string& path) {
        std::error_code ec;
        const auto status = std::filesystem::status(path, ec);
        if (std::filesystem::is_regular_file(status)) {
            const auto size = std::filesystem::file_size(path, ec);
            if (!ec && size == 0 && !holdsJournal(path)) return path;
            if (!ec && size < 100)
                throw StoreDamaged("the file is shorter than a database header (" + std::to_string(size) +
                                   " bytes)" + (size == 0 ? " and its journal beside it holds changes" : ""));
        }
        return path;
    }
    // Either journal SQLite may leave beside the file, with anything in it.
    static bool holdsJournal(const std::string& path) {
        for (const char* suffix : {"-wal", "-journal"}) {
            std::error_code ec;
            const auto size = std::filesystem::file_size(path + suffix, ec);
            if (!ec && size > 0) return true;
        }
        return false;
    }

    template <typename Read>
    std::invoke_result_t<Read&, Connection&> read(Read&& r) {
        if (!readers_) return r(writer_);
        auto lease = readers_->take();
        return r(*lease);
    }
    std::string path_;
    SoleUser soleUser_;  // before the connections: released after they close
    BoardRanks ranks_;
    Connection writer_;
    std::optional<ReaderPool> readers_;
};

std::unique_ptr<Storage> openSqliteStorage(const std::string& path, StoreCheck check) {
    return std::make_unique<SqliteStorage>(path, check);
}

}  // namespace tf::server
