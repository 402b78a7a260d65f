#pragma once
// Files that appear under their name only once complete: a reader, or a crash halfway through the
// write, never sees half of one. The bytes go to a temporary name beside the file, then a rename
// puts them in place; on any failure the temporary file is removed and the old file is untouched.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tf {

// "" once the file is in place, otherwise why it is not. Creates the folder as needed.
std::string writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// The same for a library that writes the file itself: `write` fills the temporary path it is given
// and answers whether it managed.
std::string replaceFileAtomically(const std::filesystem::path& path,
                                  const std::function<bool(const std::filesystem::path& temporary)>& write);

// The temporary name beside `path` that a write of it goes to: "<name>.tmp-PID-N", unique across
// processes and threads.
std::filesystem::path temporaryNameFor(const std::filesystem::path& path);

// Whether `name` is such a temporary name.
bool isTemporaryName(const std::filesystem::path& name);

// Removes the temporary files in `folder` that a process no longer running left behind (it was
// killed halfway through a write); a live process's are its own business. Answers how many went.
int removeStaleTemporaries(const std::filesystem::path& folder);

}  // namespace tf
