#pragma once
// The preference store's SQLite file: one connection, set up for many tiny transactions, with the few
// statements the store runs prepared once. Knows nothing of the in-memory copy kept by Prefs.
//
// Opened on the game's thread, then used by the store's writer thread alone. The log belongs to the
// game's thread, so what goes wrong while writing is kept as notes for the writer to pass on.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/store/prefs_checkpointer.h"
#include "platform/store/prefs_value.h"

namespace tf {

class PrefsDatabase {
public:
    enum class Outcome {
        Ready,     // open, set up, rows read
        Damaged,   // the file is not a database, or a corrupt one
        Unusable,  // the file or its folder can't be opened or written (permissions, locks, I/O)
        // The file reads whole but SQLite refuses to write it (a damaged header, a folder where
        // its journal's index belongs): damage too, though what it holds is still good.
        ReadOnly,
    };
    struct Opened {
        Outcome outcome = Outcome::Unusable;
        std::unique_ptr<PrefsDatabase> db;  // set when Ready
        std::vector<PrefsRow> rows;         // every stored value, when Ready or ReadOnly
        std::string reason;                 // why, when not Ready
    };
    static Opened openFile(const std::filesystem::path& file);

    ~PrefsDatabase();
    PrefsDatabase(const PrefsDatabase&) = delete;
    PrefsDatabase& operator=(const PrefsDatabase&) = delete;

    // Folds the journal into the main file now, and waits for it.
    void checkpoint();
    // Folds the journal whole and cuts it to nothing, giving its disk space back; waits for it.
    void truncateJournal();
    // Asks the worker to sync the journal to the disk; returns at once.
    void syncSoon();
    PrefsCheckpointer::Stats workerStats() const;

    // One transaction that puts each entry (or deletes its key, without a value), after deleting
    // every key if asked. False, and nothing written, when any step failed; the failure is noted
    // (once, not for every write while the disk keeps failing).
    bool writeAll(const std::vector<std::pair<std::string, std::optional<PrefsValue>>>& entries,
                  bool eraseEverythingFirst);

    // Errors met since the last call, for the game's log.
    std::vector<std::string> takeNotes() { return std::exchange(notes_, {}); }

private:
    bool put(std::string_view key, const PrefsValue& value);
    bool erase(std::string_view key);
    bool eraseAll();
    bool begin();
    bool commit();
    void rollback();
    // True while a transaction is open; SQLite ends one by itself after some errors (a full disk).
    bool inTransaction() const;

    explicit PrefsDatabase(sqlite3* db);
    static Opened open(const std::string& name, bool inMemory);
    bool prepareStatements();
    bool run(sqlite3_stmt* statement, const char* what);
    void reportFailure(const char* what, const std::string& detail);
    static int onCommit(void* self, sqlite3* db, const char* name, int journalFrames);
    // Sets the journal sizes that ask for folds from the room left on the disk.
    void measureRoom();
    static constexpr std::int64_t kJournalFrameBytes = 4096 + 24;  // a page and its frame header

    sqlite3* db_;
    std::unique_ptr<PrefsCheckpointer> checkpointer_;  // null in memory, or when no thread could start
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* eraseAll_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    std::filesystem::path folder_;  // of a journaled file
    std::string fileName_;
    int foldAfterFrames_ = 1000;
    int foldHereAfterFrames_ = 5000;
    int mustFoldAfterFrames_ = 8000;
    bool failing_ = false;  // the last statement failed
    int failureReports_ = 0;
    std::vector<std::string> notes_;
};

}  // namespace tf
