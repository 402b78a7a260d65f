#include "platform/store/atomic_file.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <fstream>

namespace tf {

namespace {
constexpr std::string_view kTemporaryMark = ".tmp-";

// The process that made a temporary file, from its name; 0 for a name of no temporary file.
pid_t makerOf(const std::string& name) {
    const auto at = name.rfind(kTemporaryMark);
    if (at == std::string::npos || at == 0) return 0;
    const char* first = name.data() + at + kTemporaryMark.size();
    const char* last = name.data() + name.size();
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(first, last, pid);
    if (ec != std::errc() || pid <= 0) return 0;
    if (end != last && *end != '-') return 0;
    return pid;
}

bool running(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH; }
}  // namespace

std::filesystem::path temporaryNameFor(const std::filesystem::path& path) {
    static std::atomic<int> counter{0};
    auto tmp = path;
    tmp += std::string(kTemporaryMark) + std::to_string(getpid()) + "-" + std::to_string(counter++);
    return tmp;
}

bool isTemporaryName(const std::filesystem::path& name) { return makerOf(name.filename().string()) != 0; }

int removeStaleTemporaries(const std::filesystem::path& folder) {
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t maker = makerOf(it->path().filename().string());
        if (maker == 0 || running(maker)) continue;
        std::error_code gone;
        // A name, not what it may point to: a link under such a name goes, its target stays.
        if (it->symlink_status(gone).type() == std::filesystem::file_type::directory) continue;
        if (std::filesystem::remove(it->path(), gone)) ++removed;
    }
    return removed;
}

std::string replaceFileAtomically(const std::filesystem::path& path,
                                  const std::function<bool(const std::filesystem::path& temporary)>& write) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // Unique across processes and threads, so two writers of the same file never share a temporary.
    const auto tmp = temporaryNameFor(path);
    if (!write(tmp)) {
        std::filesystem::remove(tmp, ec);
        return "cannot write " + tmp.string();
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        const std::string problem = "cannot put " + path.string() + " in place: " + ec.message();
        std::filesystem::remove(tmp, ec);
        return problem;
    }
    return {};
}

std::string writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    return replaceFileAtomically(path, [&](const std::filesystem::path& tmp) {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.close();
        return bool(out);
    });
}

}  // namespace tf
