#pragma once
// The preference store's writer: takes the store's file off the game's thread. The game hands it each
// change as a unit (one write, or a whole batch), and it commits the units one transaction each, in
// the order they came, on a thread of its own. A booking then costs the game a few microseconds, not a
// commit; a kill costs the units still waiting, never part of one.
//
// How far the file may fall behind is bounded: once kMostWaiting units wait, the game waits for the
// writer to take one. Play books a few hits a frame and never gets near it; a loop booking as fast as
// it can runs at the writer's pace.
//
// When the disk refuses a unit, the journal is folded and cut to give its space back and the unit is
// tried once more; if that fails too, the writer stops trying: every unit from then on is set aside
// (the last value of each key), until retry() at a quiet moment writes them all in one transaction.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/store/prefs_checkpointer.h"
#include "platform/store/prefs_value.h"

namespace tf {

class PrefsDatabase;

class PrefsWriter {
public:
    static constexpr std::size_t kMostWaiting = 32;

    // What one write or one batch changed: keys with their new values (none: deleted), after deleting
    // every key if eraseAllFirst.
    struct Unit {
        std::vector<std::pair<std::string, std::optional<PrefsValue>>> entries;
        bool eraseAllFirst = false;
    };

    // Without a thread (none could be started) every call does its work at once, on the caller's.
    explicit PrefsWriter(std::unique_ptr<PrefsDatabase> db);
    // Commits what waits (or tries once more, when the disk refuses), then closes the file.
    ~PrefsWriter();
    PrefsWriter(const PrefsWriter&) = delete;
    PrefsWriter& operator=(const PrefsWriter&) = delete;

    // Queues a unit; returns at once unless kMostWaiting units already wait.
    void submit(Unit unit);
    // Waits until every unit submitted so far is in the file, or set aside because the disk refuses.
    void flush();
    // While the disk refuses: flushes, then writes everything set aside in one transaction and waits
    // for it. True when the file is up to date.
    bool retry();
    // Flushes, retries, and folds the journal whole into the main file; waits for all of it.
    void checkpoint();
    // Flushes, retries, then asks for the journal to be synced to the disk (that part returns at once).
    void quietMoment();

    // True while the disk refuses writes and units are set aside.
    bool refusing() const { return refusing_.load(); }
    // Keys whose values are set aside.
    std::size_t setAside() const { return setAsideCount_.load(); }
    // What the game's log should say about the writer's work since the last call: errors, and the
    // news that writing works again.
    struct Note {
        bool error;
        std::string text;
    };
    std::vector<Note> takeNotes();
    bool hasNotes() const { return hasNotes_.load(std::memory_order_relaxed); }
    PrefsCheckpointer::Stats syncStats() const;

private:
    void run();
    // These run on the writer's thread (or the caller's, without one), never two at once.
    void commit(Unit& unit);
    bool writeSetAside();
    void keepSetAside(Unit& unit);
    void note(bool error, std::string text);
    // Hands the notes of the writer's thread to the game's.
    void collectNotes();
    // Runs job on the writer's thread once every unit before it is committed, and waits for it.
    void call(const std::function<void()>& job);

    std::unique_ptr<PrefsDatabase> db_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;  // the writer: a unit, a job, or the end
    std::condition_variable done_;  // the game: a unit taken or committed, a job done
    std::deque<Unit> waiting_;
    std::size_t unfinished_ = 0;  // units submitted and not committed (or set aside) yet
    const std::function<void()>* job_ = nullptr;
    std::vector<Note> writerNotes_;  // the writer's thread's own, until collected
    bool stopping_ = false;
    std::vector<Note> notes_;
    std::atomic<bool> hasNotes_{false};
    std::atomic<bool> refusing_{false};
    // Set aside while the disk refuses: the last value of each key, and whether everything was
    // deleted before them. Touched on the writer's thread only.
    std::unordered_map<std::string, std::optional<PrefsValue>> setAside_;
    std::atomic<std::size_t> setAsideCount_{0};
    bool setAsideErasesAll_ = false;
    // A write has needed the journal cut first: the disk is nearly full. On such a disk that
    // happens again every few writes, so it is said once a session. Writer's thread only.
    bool cramped_ = false;
    std::thread thread_;
};

}  // namespace tf
