#include "platform/store/prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <optional>
#include <utility>

#include "platform/core/log.h"
#include "platform/store/prefs_aside.h"
#include "platform/store/prefs_database.h"
#include "platform/store/prefs_writer.h"

namespace tf {

namespace {

// Smaller than SQLite's file header: nothing SQLite wrote, whatever it holds.
constexpr std::uintmax_t kHeaderBytes = 100;

// An empty main file beside a journal that holds changes is a store that lost its file, not a fresh
// install: opened as it is, SQLite would start an empty store and throw the journal away. A file
// that is not empty but shorter than a header is what is left of a store (SQLite takes it as an
// empty database, and the player's progress would go without a word).
std::string shortFileProblem(const std::filesystem::path& file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size >= kHeaderBytes) return {};
    if (size > 0) return "the file holds " + std::to_string(size) + " bytes, fewer than a database header";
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

// The store holds the copy of the device identifier, which is as good as a password: the file and
// its journal are for this user alone. Through descriptors that follow no link, so that a mode is
// never changed outside the folder; SQLite gives the journal files it makes the main file's mode.
void keepPrivate(const std::filesystem::path& file) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::string path = file.string() + suffix;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && (st.st_mode & 077) != 0)
            ::fchmod(fd, st.st_mode & 0700);
        ::close(fd);
    }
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
    std::filesystem::path asidePath;
    auto setAside = [&](const std::string& reason, const char* fresh = "a fresh store") {
        const AsideResult aside = movePrefsFileAside(file, std::time(nullptr));
        if (!aside.moved) {
            asideProblem =
                file.string() + " is damaged (" + reason + ") and could not be set aside: " + aside.error;
            return false;
        }
        asidePath = aside.newPath;
        Log::error("Preference store " + file.string() + " was damaged (" + reason + "); kept it as " +
                   aside.newPath.string() + " and started " + fresh);
        return true;
    };
    if (std::string shortFile = shortFileProblem(file); !shortFile.empty() && !setAside(shortFile))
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
    if (opened.outcome == PrefsDatabase::Outcome::Damaged ||
        opened.outcome == PrefsDatabase::Outcome::ReadOnly) {
        for (const auto& companion : createdByTheCheck) {
            std::error_code ec;
            std::filesystem::remove(companion, ec);
        }
    }
    if (opened.outcome == PrefsDatabase::Outcome::Damaged) {
        if (!setAside(opened.reason)) return inMemoryAfterProblem(asideProblem);
        opened = PrefsDatabase::openFile(file);
    } else if (opened.outcome == PrefsDatabase::Outcome::ReadOnly) {
        // Left in place, it would keep the game in memory on every launch and nothing earned would
        // ever be kept; what it holds reads well, so the fresh file starts with it.
        std::vector<PrefsRow> found = std::move(opened.rows);
        if (!setAside(opened.reason, "a fresh store with its values"))
            return inMemoryAfterProblem(asideProblem, std::move(found));
        opened = PrefsDatabase::openFile(file);
        if (opened.outcome == PrefsDatabase::Outcome::Ready) {
            std::vector<std::pair<std::string, std::optional<PrefsValue>>> seed(found.begin(), found.end());
            if (!opened.db->writeAll(seed, true)) {
                // An empty store left in its place would cost the player everything next launch:
                // the damaged file goes back, to be tried again then.
                for (std::string& note : opened.db->takeNotes()) Log::error(note);
                opened.db.reset();
                for (const char* suffix : {"", "-wal", "-shm"}) {
                    std::error_code ec;
                    std::filesystem::remove(file.string() + suffix, ec);
                    const std::filesystem::path moved = asidePath.string() + suffix;
                    if (std::filesystem::exists(std::filesystem::symlink_status(moved, ec)))
                        std::filesystem::rename(moved, file.string() + suffix, ec);
                }
                opened.outcome = PrefsDatabase::Outcome::Unusable;
                opened.reason =
                    "a fresh file does not take the values of the damaged one, which is back in place";
            }
        }
        opened.rows = std::move(found);
    }
    if (opened.outcome != PrefsDatabase::Outcome::Ready)
        return inMemoryAfterProblem("cannot keep preferences in " + file.string() + ": " + opened.reason,
                                    std::move(opened.rows));
    keepPrivate(file);
    return std::unique_ptr<Prefs>(
        new Prefs(std::make_unique<PrefsWriter>(std::move(opened.db)), std::move(opened.rows), true, {}));
}

std::unique_ptr<Prefs> Prefs::inMemory() { return std::unique_ptr<Prefs>(new Prefs(nullptr, {}, false, {})); }

std::unique_ptr<Prefs> Prefs::inMemoryAfterProblem(std::string problem, std::vector<PrefsRow> rows) {
    Log::error("Preference store: " + problem + ". Keeping preferences in memory: nothing changed in this " +
               "session will be there next time");
    return std::unique_ptr<Prefs>(new Prefs(nullptr, std::move(rows), false, std::move(problem)));
}

// A store in memory has no writer; its copy in memory is all there is.
Prefs::Prefs(std::unique_ptr<PrefsWriter> writer, std::vector<PrefsRow> rows, bool persistent,
             std::string problem)
    : writer_(std::move(writer)), persistent_(persistent), problem_(std::move(problem)) {
    values_.reserve(rows.size());
    for (PrefsRow& row : rows) values_.insert_or_assign(std::move(row.first), std::move(row.second));
}

Prefs::~Prefs() {
    // An open batch never reached the writer: dropping it is all there is to do.
    if (!levels_.empty())
        Log::error("Preference store closed with a batch still open; that batch is dropped");
    if (!writer_) return;
    const bool saved = writer_->retry();
    logNotes();
    if (!saved)
        Log::error("Preference store closed while the disk takes no writes: " +
                   std::to_string(writer_->setAside()) + " changed values of this session are lost");
}

bool Prefs::losingProgress() const {
    return (writer_ && writer_->refusing()) || (!persistent_ && !problem_.empty());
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
    if (!levels_.empty()) {
        for (const auto& entry : values_) rememberBeforeWrite(entry.first);
        levels_.back().erasesAll = true;
    }
    values_.clear();
    if (writer_ && levels_.empty()) {
        writer_->submit({{}, true});
        logNotes();
    }
}

void Prefs::save(std::string_view key) {
    if (!writer_ || !levels_.empty()) return;
    const PrefsValue* value = find(key);
    PrefsWriter::Unit unit;
    unit.entries.emplace_back(std::string(key), value ? std::optional<PrefsValue>(*value) : std::nullopt);
    writer_->submit(std::move(unit));
    logNotes();
}

void Prefs::logNotes() {
    if (!writer_ || !writer_->hasNotes()) return;
    for (PrefsWriter::Note& note : writer_->takeNotes()) {
        if (note.error) {
            Log::error(note.text);
        } else {
            Log::info(note.text);
        }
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
    levels_.emplace_back();
    return Batch(*this, levels_.size());
}

void Prefs::endBatch(std::size_t depth, bool succeeded) {
    if (depth > levels_.size()) return;  // already ended along with a batch opened before it
    if (depth < levels_.size()) {
        Log::error("Preference store: batches ended out of order; ending the later ones first");
        while (levels_.size() > depth) endBatch(levels_.size(), succeeded);
    }
    BatchLevel& level = levels_.back();
    if (!succeeded) {
        restore(level);
    } else if (levels_.size() == 1) {
        // The whole batch goes to the writer as one unit: one transaction in the file.
        if (writer_ && (level.erasesAll || !level.previous.empty())) {
            PrefsWriter::Unit unit;
            unit.eraseAllFirst = level.erasesAll;
            unit.entries.reserve(level.previous.size());
            for (auto& entry : level.previous) {
                const PrefsValue* value = find(entry.first);
                unit.entries.emplace_back(std::move(entry.first),
                                          value ? std::optional<PrefsValue>(*value) : std::nullopt);
            }
            levels_.pop_back();
            writer_->submit(std::move(unit));
            logNotes();
            return;
        }
    } else {
        // The enclosing batch must be able to undo these writes too; where it overwrote a key itself
        // first, its own older value is the one to keep.
        BatchLevel& parent = levels_[levels_.size() - 2];
        for (auto& [key, value] : level.previous) parent.previous.try_emplace(key, std::move(value));
        parent.erasesAll = parent.erasesAll || level.erasesAll;
    }
    levels_.pop_back();
}

void Prefs::flush() {
    if (!writer_) return;
    writer_->flush();
    logNotes();
}

void Prefs::checkpoint() {
    if (!writer_ || !levels_.empty()) return;
    writer_->checkpoint();
    logNotes();
}

void Prefs::quietMoment() {
    if (!writer_ || !levels_.empty()) return;
    writer_->quietMoment();
    logNotes();
}

Prefs::SyncStats Prefs::syncStats() const {
    if (!writer_) return {};
    const PrefsCheckpointer::Stats s = writer_->syncStats();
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
