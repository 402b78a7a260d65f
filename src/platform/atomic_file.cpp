/*
 * Replaces a file by filling a uniquely named temporary beside it and renaming that over the
 * target, with the outcome returned as text.
 */
#include "platform/atomic_file.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

namespace tf {

std::string replaceFileAtomically(const std::filesystem::path& path,
                                  const std::function<bool(const std::filesystem::path& temporary)>& write) {
    // Unique across processes and threads, so two writers of the same file never share a temporary.
    static std::atomic<int> counter{0};
    std::error_code ec;
    // The error is not looked at: a bare file name has no parent to create, and a folder that
    // cannot be made shows up as a failed write.
    std::filesystem::create_directories(path.parent_path(), ec);
    auto tmp = path;
    tmp += ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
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
        // Closing flushes the buffered bytes, so a full disk is seen before the stream's state is
        // returned.
        out.close();
        return bool(out);
    });
}

}  // namespace tf
