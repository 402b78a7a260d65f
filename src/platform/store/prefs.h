#pragma once
// The preference store: everything the game remembers between launches, as int or string values by
// key. Reads come from a copy held in memory, so the game may read many keys every frame. A write
// changes that copy at once and goes to an SQLite file on the store's writer thread, one transaction
// per write (per batch, inside one), in the order they were made: the game never waits for the file.
// A write is safe against a crash or a kill once the writer has committed it, a fraction of a
// millisecond later; flush() waits for that. A kill costs at most the writes of the last moments
// (PrefsWriter::kMostWaiting units at the very most), never part of a batch.
//
// The copy in memory never goes back for the file's sake. When the disk refuses a write (it is full,
// it fails), the journal is folded and cut to give its space back and the write is tried again; if it
// still fails, the store goes on in memory, says so through losingProgress(), and writes everything
// that changed in one transaction at the next quiet moment that finds the disk writable again.
//
// Main thread only, like the rest of the game.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/store/prefs_value.h"

namespace tf {

class PrefsWriter;

class Prefs {
public:
    // Opens or creates the store file, creating its folders as needed (a relative path is taken from
    // the current folder). Never fails:
    //  - a damaged file (or one that is no database at all) is moved aside to a new name next to it,
    //    "<name>.damaged-YYYYMMDD-HHMMSS" (plus "-2", "-3"... if taken), one error is logged, and the
    //    game starts with a fresh store at the original path; nothing is ever overwritten or deleted;
    //  - an empty file beside a journal that holds changes is damage too: both are set aside;
    //  - when the folder or file can't be written (a write rolled back at once proves it can), the
    //    store runs in memory for this session, starting from the values the file held if it could be
    //    read; the reason is logged, persistent() is false and problem() says why.
    static std::unique_ptr<Prefs> open(const std::filesystem::path& file);
    // A store that lives only as long as this object; for tests and tools.
    static std::unique_ptr<Prefs> inMemory();
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // A key holds an int or a string. Asking for the other type reads as the absent value (0 or "")
    // and is logged as an error once per key; writing the other type replaces the value and its type.
    int getInt(std::string_view key) const;  // absent → 0
    void setInt(std::string_view key, int value);
    std::string getString(std::string_view key) const;  // absent → ""
    void setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;  // a value of either type is stored
    void deleteKey(std::string_view key);
    void deleteAll();

    // Groups writes into one transaction: either all of them reach the file or none do, even if the
    // process dies halfway. Batches nest; only the outermost one goes to the file, as it ends. While a
    // batch is open, reads see its writes at once.
    //
    // A batch left by an exception rolls back its own writes (nothing of it has reached the file) and leaves
    // everything written before it in place, including the writes of an enclosing batch, which still
    // commits normally if its own scope ends without an exception. A booking that failed halfway must
    // not leave one balance credited and the other not.
    //
    // Batches must end in the reverse order they were opened, and before the store is destroyed.
    class Batch {
    public:
        Batch(Batch&& other) noexcept;
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        Batch& operator=(Batch&&) = delete;
        ~Batch();

    private:
        friend class Prefs;
        Batch(Prefs& prefs, std::size_t depth);
        Prefs* prefs_;
        std::size_t depth_;
        int exceptionsAtStart_;
    };
    [[nodiscard]] Batch batch();

    // Waits until every write made so far (outside an open batch) is committed to the file, or kept
    // in memory because the disk refuses it. Usually a few microseconds: the writer keeps up with play.
    void flush();
    // Flushes, then folds the journal back into the main file now and waits for it (a few
    // milliseconds): call it at a quiet moment, such as a scene change. The store folds by itself on
    // a thread of its own, so play does not wait for the disk; but a fold can only catch up while
    // nothing is written, and after this call everything written so far would survive even a power
    // cut. Writes that the disk refused are tried again first. Does nothing while a batch is open.
    void checkpoint();
    // A short quiet moment (a pause, a game over, the window losing focus): flushes, and asks the
    // store's worker to sync the journal to the disk without waiting for that. Writes that the disk
    // refused are tried again (that one waits on the disk, but only while the disk is refusing).
    // Does nothing in a batch.
    void quietMoment();

    // False when the store runs in memory only (for this session, or made by inMemory()).
    bool persistent() const { return persistent_; }
    // Why the store could not be kept on disk; empty when persistent or made by inMemory().
    const std::string& problem() const { return problem_; }
    // True while something the game wrote may not be there next time: the store fell back to memory
    // for this session, or the disk is refusing writes. Not for a store made by inMemory().
    bool losingProgress() const;
    // How often the worker synced the journal, and its longest sync; for benchmarks.
    struct SyncStats {
        std::uint64_t syncs = 0;
        double longestSyncSeconds = 0;
    };
    SyncStats syncStats() const;

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    template <class V>
    using KeyMap = std::unordered_map<std::string, V, KeyHash, std::equal_to<>>;
    using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

    // Values a batch level overwrote, by key: what to put back if the level rolls back, and the keys
    // the batch hands to the file when the outermost level ends. Only the first overwrite of a key in
    // a level is remembered.
    struct BatchLevel {
        KeyMap<std::optional<PrefsValue>> previous;
        bool erasesAll = false;  // deleteAll() was called in this level
    };

    Prefs(std::unique_ptr<PrefsWriter> writer, std::vector<PrefsRow> rows, bool persistent,
          std::string problem);
    static std::unique_ptr<Prefs> inMemoryAfterProblem(std::string problem, std::vector<PrefsRow> rows = {});

    const PrefsValue* find(std::string_view key) const;
    void reportWrongType(std::string_view key, const char* stored, const char* asked) const;
    void write(std::string_view key, PrefsValue value);
    void rememberBeforeWrite(std::string_view key);
    // Hands the key as memory has it (a value, or none) to the writer, unless a batch is open.
    void save(std::string_view key);
    void restore(BatchLevel& level);
    void endBatch(std::size_t depth, bool succeeded);
    // Logs what the writer's thread had to say.
    void logNotes();

    // Null for a store in memory.
    std::unique_ptr<PrefsWriter> writer_;
    KeyMap<PrefsValue> values_;
    mutable KeySet wrongTypeReported_;
    std::vector<BatchLevel> levels_;
    bool persistent_;
    std::string problem_;
};

}  // namespace tf
