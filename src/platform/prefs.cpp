#include "platform/prefs.h"

#include <ctime>
#include <utility>

#include "platform/log.h"
#include "platform/prefs_aside.h"
#include "platform/prefs_database.h"

namespace tf {

namespace {

// Smaller than SQLite's file header: nothing SQLite wrote, whatever it holds.
constexpr std::uintmax_t kHeaderBytes = 100;

// An empty main file beside a journal that holds changes is a store that lost its file, not a fresh
// install: opened as it is, SQLite would start an empty store and throw the journal away.
std::string emptyFileProblem(const std::filesystem::path& file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size >= kHeaderBytes) return {};
    const std::uintmax_t journal = std::filesystem::file_size(file.string() + "-wal", ec);
    if (ec || journal == 0) {
        if (size == 0)
            Log::info("Preference store " + file.string() +
                      " is an empty file; starting a fresh store in it");
        return {};
    }
    return "the file holds " + std::to_string(size) + " bytes but its journal beside it holds " +
           std::to_string(journal);
}

}  // namespace

std::unique_ptr<Prefs> Prefs::open(const std::filesystem::path& given) {
    // SQLite gives an empty name and ":memory:" meanings of their own (a temporary file, a store in
    // memory); neither would be kept, so both are taken as plain file names or refused.
    if (given.empty()) return inMemoryAfterProblem("no file name was given for the preference store");
    std::error_code absoluteError;
    const std::filesystem::path file = std::filesystem::absolute(given, absoluteError);
    if (absoluteError)
        return inMemoryAfterProblem("cannot locate " + given.string() + ": " + absoluteError.message());
    if (file.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec)
            return inMemoryAfterProblem("cannot create the folder " + file.parent_path().string() + ": " +
                                        ec.message());
    }
    // Moves a damaged file aside; false (and the problem) when it could not be moved.
    std::string asideProblem;
    auto setAside = [&](const std::string& reason) {
        const AsideResult aside = movePrefsFileAside(file, std::time(nullptr));
        if (!aside.moved) {
            asideProblem =
                file.string() + " is damaged (" + reason + ") and could not be set aside: " + aside.error;
            return false;
        }
        Log::error("Preference store " + file.string() + " was damaged (" + reason + "); kept it as " +
                   aside.newPath.string() + " and started a fresh store");
        return true;
    };
    if (std::string empty = emptyFileProblem(file); !empty.empty() && !setAside(empty))
        return inMemoryAfterProblem(asideProblem);
    // Reading a journaled file creates its companions; what was not there before holds nothing found
    // and goes before the rest is set aside.
    std::vector<std::filesystem::path> createdByTheCheck;
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ec;
        const std::filesystem::path companion = file.string() + suffix;
        if (!std::filesystem::exists(std::filesystem::symlink_status(companion, ec)))
            createdByTheCheck.push_back(companion);
    }
    PrefsDatabase::Opened opened = PrefsDatabase::openFile(file);
    if (opened.outcome == PrefsDatabase::Outcome::Damaged) {
        for (const auto& companion : createdByTheCheck) {
            std::error_code ec;
            std::filesystem::remove(companion, ec);
        }
        if (!setAside(opened.reason)) return inMemoryAfterProblem(asideProblem);
        opened = PrefsDatabase::openFile(file);
    }
    if (opened.outcome != PrefsDatabase::Outcome::Ready)
        return inMemoryAfterProblem("cannot keep preferences in " + file.string() + ": " + opened.reason,
                                    std::move(opened.rows));
    return std::unique_ptr<Prefs>(new Prefs(std::move(opened.db), std::move(opened.rows), true, {}));
}

std::unique_ptr<Prefs> Prefs::inMemory() {
    PrefsDatabase::Opened opened = PrefsDatabase::openInMemory();
    return std::unique_ptr<Prefs>(new Prefs(std::move(opened.db), {}, false, {}));
}

std::unique_ptr<Prefs> Prefs::inMemoryAfterProblem(std::string problem, std::vector<PrefsRow> rows) {
    Log::error("Preference store: " + problem + ". Keeping preferences in memory: nothing changed in this " +
               "session will be there next time");
    PrefsDatabase::Opened opened = PrefsDatabase::openInMemory();
    return std::unique_ptr<Prefs>(
        new Prefs(std::move(opened.db), std::move(rows), false, std::move(problem)));
}

// Without a database (SQLite could not even open one in memory) the store still works from its
// in-memory copy alone; every use of db_ below allows for that.
Prefs::Prefs(std::unique_ptr<PrefsDatabase> db, std::vector<PrefsRow> rows, bool persistent,
             std::string problem)
    : db_(std::move(db)), persistent_(persistent), problem_(std::move(problem)) {
    values_.reserve(rows.size());
    for (PrefsRow& row : rows) values_.insert_or_assign(std::move(row.first), std::move(row.second));
}

Prefs::~Prefs() {
    if (!levels_.empty()) {
        Log::error("Preference store closed with a batch still open; that batch is dropped");
        if (db_) db_->rollback();
        return;
    }
    if (!saveUnsaved())
        Log::error("Preference store closed while the disk takes no writes: " +
                   std::to_string(unsaved_.size()) + " changed values of this session are lost");
}

const PrefsValue* Prefs::find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void Prefs::reportWrongType(std::string_view key, const char* stored, const char* asked) const {
    if (wrongTypeReported_.contains(key)) return;
    wrongTypeReported_.emplace(key);
    Log::error("Preference \"" + std::string(key) + "\" holds " + stored + " but was read as " + asked +
               "; it reads as absent");
}

int Prefs::getInt(std::string_view key) const {
    const PrefsValue* value = find(key);
    if (!value) return 0;
    if (const int* number = std::get_if<int>(value)) return *number;
    reportWrongType(key, "a string", "an integer");
    return 0;
}

std::string Prefs::getString(std::string_view key) const {
    const PrefsValue* value = find(key);
    if (!value) return {};
    if (const std::string* text = std::get_if<std::string>(value)) return *text;
    reportWrongType(key, "an integer", "a string");
    return {};
}

bool Prefs::hasKey(std::string_view key) const { return find(key) != nullptr; }

void Prefs::setInt(std::string_view key, int value) { write(key, value); }

void Prefs::setString(std::string_view key, std::string_view value) { write(key, std::string(value)); }

void Prefs::write(std::string_view key, PrefsValue value) {
    auto it = values_.find(key);
    // The game rewrites unchanged values all the time (a run score reset to 0 that already is 0).
    if (it != values_.end() && it->second == value) return;
    rememberBeforeWrite(key);
    if (it != values_.end()) {
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
    save(key);
}

void Prefs::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    rememberBeforeWrite(key);
    values_.erase(it);
    save(key);
}

void Prefs::deleteAll() {
    if (!levels_.empty())
        for (const auto& entry : values_) rememberBeforeWrite(entry.first);
    values_.clear();
    if (!db_) return;
    if (!fileBehind() && db_->eraseAll()) return;
    // Whatever was waiting is gone with everything else.
    unsaved_.clear();
    eraseAllUnsaved_ = true;
    if (!batchBroken_) fileRefused();
}

// Puts the key as memory has it (a value, or none) into the file; or, while the file is behind,
// leaves it for the next flush, which writes it with all the others.
void Prefs::save(std::string_view key) {
    if (!db_) return;
    if (!fileBehind()) {
        const PrefsValue* value = find(key);
        if (value ? db_->put(key, *value) : db_->erase(key)) return;
    }
    unsaved_.emplace(key);
    if (!batchBroken_) fileRefused();
}

// The file did not take a write. Inside a batch, its transaction is gone with everything the batch
// wrote so far, so all of that waits for the flush at the batch's end; outside one, the flush runs
// now.
void Prefs::fileRefused() {
    if (!levels_.empty()) {
        batchBroken_ = true;
        for (const BatchLevel& level : levels_)
            for (const auto& entry : level.previous) unsaved_.emplace(entry.first);
        db_->rollback();
        return;
    }
    if (!writingFails_) saveUnsaved();
}

// Writes every key that did not reach the file, in one transaction; on failure cuts the journal to
// give its disk space back and tries once more. True when the file is up to date.
bool Prefs::saveUnsaved() {
    if (!db_ || !levels_.empty()) return !fileBehind();
    if (unsaved_.empty() && !eraseAllUnsaved_) return true;
    std::vector<std::pair<std::string, std::optional<PrefsValue>>> entries;
    entries.reserve(unsaved_.size());
    for (const std::string& key : unsaved_) {
        const PrefsValue* value = find(key);
        entries.emplace_back(key, value ? std::optional<PrefsValue>(*value) : std::nullopt);
    }
    bool saved = db_->writeAll(entries, eraseAllUnsaved_);
    const bool cut = !saved;
    if (cut) {
        db_->truncateJournal();
        saved = db_->writeAll(entries, eraseAllUnsaved_);
    }
    if (!saved) {
        if (!writingFails_)
            Log::error(
                "Preference store: the disk takes no writes; progress is kept in memory and saved "
                "as soon as it does");
        writingFails_ = true;
        return false;
    }
    unsaved_.clear();
    eraseAllUnsaved_ = false;
    writingFails_ = false;
    Log::info("Preference store: writing works again; " + std::to_string(entries.size()) + " values saved" +
              (cut ? " after cutting the journal to make room" : ""));
    return true;
}

void Prefs::rememberBeforeWrite(std::string_view key) {
    if (levels_.empty()) return;
    auto& previous = levels_.back().previous;
    if (previous.find(key) != previous.end()) return;
    const PrefsValue* value = find(key);
    previous.emplace(std::string(key), value ? std::optional<PrefsValue>(*value) : std::nullopt);
}

void Prefs::restore(BatchLevel& level) {
    for (auto& [key, value] : level.previous) {
        if (value) {
            values_.insert_or_assign(key, std::move(*value));
        } else {
            values_.erase(key);
        }
    }
    level.previous.clear();
}

Prefs::Batch Prefs::batch() {
    BatchLevel level;
    if (db_ && !fileBehind()) {
        level.inFile = levels_.empty() ? db_->begin() : db_->savepoint();
        // Writing on without the transaction would put half a batch in the file if the process died.
        if (!level.inFile) {
            batchBroken_ = true;
            db_->rollback();
        }
    } else if (db_ && levels_.empty()) {
        // The file is behind: the batch's writes wait in memory and go with the next flush.
        batchBroken_ = true;
    }
    levels_.push_back(std::move(level));
    return Batch(*this, levels_.size());
}

void Prefs::endBatch(std::size_t depth, bool succeeded) {
    if (depth > levels_.size()) return;  // already ended along with a batch opened before it
    if (depth < levels_.size()) {
        Log::error("Preference store: batches ended out of order; ending the later ones first");
        while (levels_.size() > depth) endBatch(levels_.size(), succeeded);
    }
    BatchLevel& level = levels_.back();
    const bool outermost = levels_.size() == 1;
    if (!succeeded) {
        restore(level);
        if (level.inFile && !batchBroken_) {
            if (outermost) {
                db_->rollback();
            } else {
                db_->rollbackToSavepoint();
            }
        }
    } else if (outermost) {
        if (level.inFile && !batchBroken_ && !db_->commit()) {
            // Nothing of the batch is in the file now; memory keeps it, and the flush below writes it.
            for (const auto& entry : level.previous) unsaved_.emplace(entry.first);
            db_->rollback();
        }
    } else {
        if (level.inFile && !batchBroken_ && !db_->release()) fileRefused();
        // The enclosing batch must be able to undo these writes too; where it overwrote a key itself
        // first, its own older value is the one to keep.
        auto& parent = levels_[levels_.size() - 2].previous;
        for (auto& [key, value] : level.previous) parent.try_emplace(key, std::move(value));
    }
    levels_.pop_back();
    if (levels_.empty()) {
        batchBroken_ = false;
        // A failure met in this batch gets its retry now; a disk that was already refusing waits
        // for a quiet moment.
        if (fileBehind() && !writingFails_) saveUnsaved();
    }
}

void Prefs::checkpoint() {
    if (!db_ || !levels_.empty()) return;
    saveUnsaved();
    db_->checkpoint();
}

void Prefs::quietMoment() {
    if (!db_ || !levels_.empty()) return;
    if (writingFails_) saveUnsaved();
    db_->syncSoon();
}

Prefs::SyncStats Prefs::syncStats() const {
    if (!db_) return {};
    const PrefsCheckpointer::Stats s = db_->workerStats();
    return {s.syncs, s.longestSyncSeconds};
}

Prefs::Batch::Batch(Prefs& prefs, std::size_t depth)
    : prefs_(&prefs), depth_(depth), exceptionsAtStart_(std::uncaught_exceptions()) {}

Prefs::Batch::Batch(Batch&& other) noexcept
    : prefs_(std::exchange(other.prefs_, nullptr)),
      depth_(other.depth_),
      exceptionsAtStart_(other.exceptionsAtStart_) {}

Prefs::Batch::~Batch() {
    if (prefs_) prefs_->endBatch(depth_, std::uncaught_exceptions() <= exceptionsAtStart_);
}

}  // namespace tf
