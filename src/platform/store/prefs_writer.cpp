/*
 * Commits units of preference changes one transaction at a time on a background thread, or
 * directly on the caller's when no thread could start. One mutex guards the queue, the pending job
 * and the published notes; the database is used with the mutex released, so the game can queue
 * more during a commit. Units go ahead of a job, and a job ahead of stopping, so a job sees all
 * earlier units handled. After a refused write, changes gather in a map of last values until a job
 * manages to write them all.
 */
#include "platform/store/prefs_writer.h"

#include <system_error>

#include "platform/store/prefs_database.h"

namespace tf {

PrefsWriter::PrefsWriter(std::unique_ptr<PrefsDatabase> db) : db_(std::move(db)) {
    try {
        // The thread may run at once; thread_ is the last member declared, so everything run()
        // touches is already initialized.
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // Writes then go to the file on the game's thread, as they are made.
    }
}

PrefsWriter::~PrefsWriter() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            // Set under the mutex, or the writer could check its condition, miss the change and
            // sleep through the notification.
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    // Closing the file (the last connection to it) folds the journal into it.
    db_.reset();
}

void PrefsWriter::submit(Unit unit) {
    if (!thread_.joinable()) {
        commit(unit);
        collectNotes();
        return;
    }
    {
        std::unique_lock lock(mutex_);
        // The count includes the unit being committed, since it drops only afterwards: with one in
        // progress and 31 queued, the caller waits here.
        done_.wait(lock, [this] { return unfinished_ < kMostWaiting; });
        waiting_.push_back(std::move(unit));
        ++unfinished_;
    }
    wake_.notify_one();
}

void PrefsWriter::flush() {
    if (!thread_.joinable()) return;
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return unfinished_ == 0; });
}

void PrefsWriter::call(const std::function<void()>& job) {
    if (!thread_.joinable()) {
        job();
        collectNotes();
        return;
    }
    std::unique_lock lock(mutex_);
    // Only a pointer is stored; the caller's function outlives it because this call does not
    // return until the writer has cleared job_.
    job_ = &job;
    wake_.notify_one();
    done_.wait(lock, [this] { return job_ == nullptr; });
}

bool PrefsWriter::retry() {
    call([this] {
        if (refusing_) writeSetAside();
    });
    return !refusing_;
}

void PrefsWriter::checkpoint() {
    call([this] {
        if (refusing_) writeSetAside();
        db_->checkpoint();
    });
}

void PrefsWriter::quietMoment() {
    call([this] {
        if (refusing_) writeSetAside();
        db_->syncSoon();
    });
}

std::vector<PrefsWriter::Note> PrefsWriter::takeNotes() {
    std::lock_guard lock(mutex_);
    hasNotes_ = false;
    return std::exchange(notes_, {});
}

PrefsCheckpointer::Stats PrefsWriter::syncStats() const { return db_->workerStats(); }

void PrefsWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return !waiting_.empty() || job_ || stopping_; });
        if (!waiting_.empty()) {
            Unit unit = std::move(waiting_.front());
            waiting_.pop_front();
            lock.unlock();
            commit(unit);
            collectNotes();
            lock.lock();
            // Counted down only after the notes are collected, so whoever flush() releases can
            // already take them.
            --unfinished_;
            done_.notify_all();
        } else if (job_) {
            // The game waits for it, so nothing is submitted meanwhile.
            const std::function<void()>* job = job_;
            lock.unlock();
            (*job)();
            collectNotes();
            lock.lock();
            job_ = nullptr;
            done_.notify_all();
        } else {
            return;  // stopping, with nothing left to write
        }
    }
}

void PrefsWriter::commit(Unit& unit) {
    if (refusing_) {
        // A disk that refused is tried again at quiet moments only: a write that fails can take
        // as long as a fold, and would hold up every unit behind it.
        keepSetAside(unit);
        return;
    }
    if (db_->writeAll(unit.entries, unit.eraseAllFirst)) return;
    // What the refusal said is worth a line only if cutting the journal does not answer it.
    std::vector<std::string> refusal = db_->takeNotes();
    // The failed attempt left nothing written, so the same unit can be run again whole once the
    // journal is cut.
    db_->truncateJournal();
    if (db_->writeAll(unit.entries, unit.eraseAllFirst)) {
        if (!cramped_)
            note(false,
                 "Preference store: the disk is nearly full; the journal is cut to make room "
                 "whenever a write needs it");
        cramped_ = true;
        return;
    }
    for (std::string& text : refusal) note(true, std::move(text));
    keepSetAside(unit);
    refusing_ = true;
    note(true,
         "Preference store: the disk takes no writes; progress is kept in memory and saved as soon as it "
         "does");
}

void PrefsWriter::keepSetAside(Unit& unit) {
    if (unit.eraseAllFirst) {
        // Values set aside earlier would be deleted by this unit anyway, so only the erase itself
        // has to be remembered.
        setAside_.clear();
        setAsideErasesAll_ = true;
    }
    // A deletion stays as an entry without a value, because the file may still hold the key: a=1,
    // then a=2 and b deleted, leaves a=2 and b empty.
    for (auto& [key, value] : unit.entries) setAside_.insert_or_assign(std::move(key), std::move(value));
    setAsideCount_ = setAside_.size();
}

bool PrefsWriter::writeSetAside() {
    // Works on a copy, so a failed attempt leaves the set-aside values in place for the next one.
    std::vector<std::pair<std::string, std::optional<PrefsValue>>> entries(setAside_.begin(),
                                                                           setAside_.end());
    bool saved = db_->writeAll(entries, setAsideErasesAll_);
    const bool cut = !saved;
    if (cut) {
        db_->truncateJournal();
        saved = db_->writeAll(entries, setAsideErasesAll_);
    }
    if (!saved) return false;
    setAside_.clear();
    setAsideCount_ = 0;
    setAsideErasesAll_ = false;
    refusing_ = false;
    note(false, "Preference store: writing works again; " + std::to_string(entries.size()) + " values saved" +
                    (cut ? " after cutting the journal to make room" : ""));
    return true;
}

void PrefsWriter::note(bool error, std::string text) { writerNotes_.push_back({error, std::move(text)}); }

// Only the final hand-over needs the lock; writerNotes_ belongs to the thread doing the writing.
void PrefsWriter::collectNotes() {
    for (std::string& text : db_->takeNotes()) writerNotes_.push_back({true, std::move(text)});
    if (writerNotes_.empty()) return;
    std::lock_guard lock(mutex_);
    for (Note& n : writerNotes_) notes_.push_back(std::move(n));
    writerNotes_.clear();
    hasNotes_ = true;
}

}  // namespace tf
