#include "platform/prefs.h"

#include <ctime>
#include <utility>

#include "platform/log.h"
#include "platform/prefs_aside.h"
#include "platform/prefs_database.h"

namespace tf {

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
    PrefsDatabase::Opened opened = PrefsDatabase::openFile(file);
    if (opened.outcome == PrefsDatabase::Outcome::Damaged) {
        const AsideResult aside = movePrefsFileAside(file, std::time(nullptr));
        if (!aside.moved)
            return inMemoryAfterProblem(file.string() + " is damaged (" + opened.reason +
                                        ") and could not be set aside: " + aside.error);
        Log::error("Preference store " + file.string() + " was damaged (" + opened.reason + "); kept it as " +
                   aside.newPath.string() + " and started a fresh store");
        opened = PrefsDatabase::openFile(file);
    }
    if (opened.outcome != PrefsDatabase::Outcome::Ready)
        return inMemoryAfterProblem("cannot keep preferences in " + file.string() + ": " + opened.reason);
    return std::unique_ptr<Prefs>(new Prefs(std::move(opened.db), std::move(opened.rows), true, {}));
}

std::unique_ptr<Prefs> Prefs::inMemory() {
    PrefsDatabase::Opened opened = PrefsDatabase::openInMemory();
    return std::unique_ptr<Prefs>(new Prefs(std::move(opened.db), {}, false, {}));
}

std::unique_ptr<Prefs> Prefs::inMemoryAfterProblem(std::string problem) {
    Log::error("Preference store: " + problem + ". Keeping preferences in memory: nothing changed in this " +
               "session will be there next time");
    std::unique_ptr<Prefs> prefs = inMemory();
    prefs->problem_ = std::move(problem);
    return prefs;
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
    }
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
    const bool saved = batchBroken_ || !db_ || db_->put(key, value);
    if (it != values_.end()) {
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
    if (!saved && !levels_.empty()) {
        batchBroken_ = true;
        db_->rollback();
    }
}

void Prefs::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    rememberBeforeWrite(key);
    values_.erase(it);
    if (!batchBroken_ && db_ && !db_->erase(key) && !levels_.empty()) {
        batchBroken_ = true;
        db_->rollback();
    }
}

void Prefs::deleteAll() {
    if (!levels_.empty())
        for (const auto& entry : values_) rememberBeforeWrite(entry.first);
    values_.clear();
    if (!batchBroken_ && db_ && !db_->eraseAll() && !levels_.empty()) {
        batchBroken_ = true;
        db_->rollback();
    }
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
    if (db_ && !batchBroken_) {
        level.inFile = levels_.empty() ? db_->begin() : db_->savepoint();
        // Writing on without the transaction would put half a batch in the file if the process died.
        if (!level.inFile) {
            batchBroken_ = true;
            db_->rollback();
        }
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
    if (batchBroken_ || !succeeded) {
        restore(level);
        if (level.inFile && !batchBroken_) {
            if (outermost) {
                db_->rollback();
            } else {
                db_->rollbackToSavepoint();
            }
        }
    } else if (outermost) {
        if (level.inFile && !db_->commit()) {
            db_->rollback();
            restore(level);
        }
    } else if (level.inFile && !db_->release()) {
        batchBroken_ = true;
        db_->rollback();
        restore(level);
    } else {
        // The enclosing batch must be able to undo these writes too; where it overwrote a key itself
        // first, its own older value is the one to keep.
        auto& parent = levels_[levels_.size() - 2].previous;
        for (auto& [key, value] : level.previous) parent.try_emplace(key, std::move(value));
    }
    levels_.pop_back();
    if (levels_.empty()) batchBroken_ = false;
}

void Prefs::checkpoint() {
    if (db_ && levels_.empty()) db_->checkpoint();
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
