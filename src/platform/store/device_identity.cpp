#include "platform/store/device_identity.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/store/atomic_file.h"
#include "platform/store/prefs.h"
#include "platform/store/prefs_aside.h"

namespace tf {
namespace {

constexpr const char* kFileName = "device-id";
// Far more than any identifier: a bigger file is not one, and is not read into memory.
constexpr off_t kLargestFile = 4096;

// What the service takes as a custom identifier; anything else in the file is not ours.
bool usableIdentifier(const std::string& id) {
    if (id.size() < 16 || id.size() > 100) return false;
    for (unsigned char c : id)
        if (!std::isalnum(c) && c != '_' && c != '-') return false;
    return true;
}

// 128 bits from the operating system, in hex.
std::string freshIdentifier() {
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("the system has no random numbers to give");
        got += std::size_t(n);
    }
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        id += hex[b >> 4];
        id += hex[b & 15];
    }
    return id;
}

struct Found {
    enum class Kind { Missing, Good, Damaged, Unkeepable } kind;
    std::string id;      // Good
    std::string reason;  // Damaged, Unkeepable
};

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

Found readIdentifierFile(const std::filesystem::path& file) {
    using Kind = Found::Kind;
    // Non-blocking, so that a FIFO or a device under the name cannot hold the game up; not
    // following a link, so that nothing outside the folder is read or changed.
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return {Kind::Missing, {}, {}};
        if (errno == ELOOP) return {Kind::Damaged, {}, "it is a symbolic link"};
        if (errno == ENXIO) return {Kind::Damaged, {}, "it is not a regular file"};  // a socket
        return {Kind::Unkeepable, {}, std::string("it cannot be read: ") + std::strerror(errno)};
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return {Kind::Unkeepable, {}, std::string("it cannot be read: ") + std::strerror(errno)};
    if (S_ISDIR(st.st_mode)) return {Kind::Unkeepable, {}, "a folder is in its place"};
    if (!S_ISREG(st.st_mode)) return {Kind::Damaged, {}, "it is not a regular file"};
    if (st.st_size > kLargestFile)
        return {Kind::Damaged, {}, "it holds " + std::to_string(st.st_size) + " bytes"};
    std::string bytes(std::size_t(kLargestFile) + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {Kind::Unkeepable, {}, std::string("it cannot be read: ") + std::strerror(errno)};
        if (n == 0) break;
        got += std::size_t(n);
    }
    bytes.resize(got);
    if (bytes.size() > std::size_t(kLargestFile))
        return {Kind::Damaged, {}, "it holds more than " + std::to_string(kLargestFile) + " bytes"};
    std::string id = bytes;
    if (!id.empty() && id.back() == '\n') id.pop_back();
    if (!usableIdentifier(id))
        return {Kind::Damaged,
                {},
                bytes.empty() ? "it is empty"
                              : "it holds " + std::to_string(bytes.size()) + " bytes that are no identifier"};
    // Kept by an older build with the default mode. Through the descriptor, so the mode changed is
    // that of the file read; a file with other names elsewhere is not ours to change.
    if ((st.st_mode & 07777) != 0600 && st.st_nlink == 1) ::fchmod(fd.get(), 0600);
    return {Kind::Good, std::move(id), {}};
}

bool syncFolder(const std::filesystem::path& folder) {
    const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

// Puts `id` under the name, written whole and synced under a temporary name first, then linked
// in: a reader or a crash never sees half an identifier, and of two first launches at once the
// first one's stays. Answers the identifier now under the name, or "" with `problem` set.
std::string writeIdentifierFile(const std::filesystem::path& folder, const std::string& id,
                                std::string& problem) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path file = folder / kFileName;
    const std::filesystem::path temp = temporaryNameFor(file);
    const std::string line = id + "\n";
    {
        const Descriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.get() < 0) {
            problem = std::string("cannot write in ") + folder.string() + ": " + std::strerror(errno);
            return {};
        }
        const bool written =
            ::write(fd.get(), line.data(), line.size()) == ssize_t(line.size()) && ::fsync(fd.get()) == 0;
        if (!written) {
            problem = std::string("cannot write ") + temp.string() + ": " + std::strerror(errno);
            ::unlink(temp.c_str());
            return {};
        }
    }
    const int linked = ::link(temp.c_str(), file.c_str()) == 0 ? 0 : errno;
    ::unlink(temp.c_str());
    if (linked != 0 && linked != EEXIST) {
        problem = std::string("cannot put ") + file.string() + " in place: " + std::strerror(linked);
        return {};
    }
    syncFolder(folder);
    // Whatever is under the name now is what the next launch will find.
    const Found now = readIdentifierFile(file);
    if (now.kind != Found::Kind::Good) {
        problem = file.string() + " does not keep what was written" +
                  (now.reason.empty() ? "" : " (" + now.reason + ")");
        return {};
    }
    return now.id;
}

DeviceIdentity offline(std::string problem) { return {{}, std::move(problem)}; }

}  // namespace

DeviceIdentity keepDeviceIdentity(const std::filesystem::path& folder, Prefs& store) {
    removeStaleTemporaries(folder);
    const std::filesystem::path file = folder / kFileName;
    std::string copy = store.getString(kDeviceIdentifierCopyKey);
    if (!usableIdentifier(copy)) copy.clear();

    Found found = readIdentifierFile(file);
    switch (found.kind) {
        case Found::Kind::Good:
            if (!copy.empty() && copy != found.id)
                Log::error(file.string() +
                           " holds another identifier than the preference store's copy; the file's " +
                           "is used, so the leaderboard may see another player");
            if (copy != found.id) store.setString(kDeviceIdentifierCopyKey, found.id);
            return {found.id, {}};
        case Found::Kind::Unkeepable:
            return offline(file.string() + ": " + found.reason);
        case Found::Kind::Damaged:
        case Found::Kind::Missing:
            break;
    }

    std::string mended;  // what the log says was done, for a file that was there or a copy that was used
    if (found.kind == Found::Kind::Damaged) {
        const AsideResult aside = movePrefsFileAside(file, std::time(nullptr));
        if (!aside.moved)
            return offline(file.string() + " is damaged (" + found.reason + ") and " + aside.error);
        mended = file.string() + " was damaged (" + found.reason + "); kept it as " + aside.newPath.string();
    } else if (!copy.empty()) {
        mended = file.string() + " was missing";
    }
    const std::string wanted = copy.empty() ? freshIdentifier() : copy;
    std::string problem;
    const std::string kept = writeIdentifierFile(folder, wanted, problem);
    if (kept.empty()) return offline(mended.empty() ? problem : mended + ", and " + problem);
    if (kept != copy) store.setString(kDeviceIdentifierCopyKey, kept);
    if (!mended.empty()) {
        Log::error(mended + (kept == copy ? "; restored the identifier from the preference store's copy"
                                          : "; made a new identifier, so the leaderboard sees a new player"));
    }
    return {kept, {}};
}

}  // namespace tf
