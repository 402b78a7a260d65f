/*
 * Saves pictures to disk as a small header followed by raw four-byte pixels, one file per name,
 * and reads them back. Loading and storing both check the name first and then ask for the current
 * folder, so they meet at the same path while the active rasterizer stays the same. The build's
 * part of the folder name is worked out once per process, the rasterizer's part afresh on each
 * call. A failed check makes loading return nothing and storing return early, with no error
 * reported. Creating a new folder also triggers the removal of the oldest ones.
 */
#include "art/picture_cache.h"

#include <elf.h>
#include <gnu/libc-version.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "art/paint.h"
#include "platform/core/paths.h"
#include "platform/store/atomic_file.h"

namespace tf::art::detail {
namespace {

namespace fs = std::filesystem;

// Builds of the game whose pictures stay on disk at once (the game, its tests, an older copy).
constexpr std::size_t kFoldersKept = 4;
// Bounds the sides read from a file before memory is taken for them: at most 8192 * 8192 * 4
// bytes, which is 256 MiB.
constexpr int kLargestSide = 8192;

// Read and written as raw memory, so this layout is the file format: 8 + 12 + 4 + 16 = 40 bytes,
// with the pixels right behind.
struct Header {
    char magic[8];
    std::uint32_t width, height, usesText;
    float pixelsPerUnit;
    float border[4];
};
constexpr char kMagic[8] = {'T', 'F', 'P', 'I', 'C', 'T', '0', '1'};

// The GNU build ID of the running program: the linker's hash of everything linked into it.
std::string programBuildId() {
    std::string id;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) -> int {
            auto& hex = *static_cast<std::string*>(out);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_NOTE) continue;
                const auto* at = reinterpret_cast<const std::uint8_t*>(info->dlpi_addr + ph.p_vaddr);
                const auto* end = at + ph.p_memsz;
                while (at + sizeof(ElfW(Nhdr)) <= end) {
                    const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
                    const std::uint8_t* name = at + sizeof(ElfW(Nhdr));
                    // Name and descriptor are each padded to a multiple of four: a length of 5
                    // takes 8 bytes, a length of 4 stays 4.
                    const std::uint8_t* desc = name + ((note->n_namesz + 3) & ~3u);
                    if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 &&
                        std::memcmp(name, "GNU", 4) == 0) {
                        for (std::uint32_t b = 0; b < note->n_descsz; ++b) {
                            char two[3];
                            std::snprintf(two, sizeof two, "%02x", desc[b]);
                            hex += two;
                        }
                        return 1;
                    }
                    at = desc + ((note->n_descsz + 3) & ~3u);
                }
            }
            return 1;  // the first object is the program itself; the libraries don't say
        },
        &id);
    return id;
}

// What decides a picture's pixels besides its words; empty when the program can't be told apart.
const std::string& buildIdentity() {
    static const std::string identity = [] {
        std::string id = programBuildId();
        if (id.empty()) {
            // Linked without an ID: the program's file itself, by its size and time.
            std::error_code ec;
            const fs::path exe = paths::executable();
            const auto size = exe.empty() ? 0 : fs::file_size(exe, ec);
            const auto time = exe.empty() ? fs::file_time_type{} : fs::last_write_time(exe, ec);
            if (exe.empty() || ec) return std::string();
            id = exe.string() + " " + std::to_string(size) + " " +
                 std::to_string(time.time_since_epoch().count());
        }
        // This is the version of the library running now, not the one compiled against, so a
        // system update of glibc moves to a new folder too.
        return id + "\nglibc " + gnu_get_libc_version();
    }();
    return identity;
}

std::uint64_t hashOf(std::string_view bytes) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    // The product wraps modulo 2^64. The result depends on nothing but the bytes, which lets a
    // later run find the same folder.
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Names are the catalogue's own; anything that could step out of the folder is not kept.
bool fileNameFor(std::string_view name) {
    // The leading dot rules out "." and "..", which the character check below would let through.
    if (name.empty() || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '_' || c == '-';
    });
}

// The folder for pictures drawn now, or empty when they can't be told apart from others.
fs::path folderNow() {
    if (buildIdentity().empty()) return {};
    TextRasterizer* text = activeTextRasterizer();
    // Having no rasterizer is a case of its own with its own folder, while a rasterizer with an
    // empty identity turns the cache off.
    const std::string words = text ? text->identity() : std::string("no words");
    if (words.empty()) return {};
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx",
                  static_cast<unsigned long long>(hashOf(buildIdentity() + "\n" + words)));
    return paths::cacheDir() / "pictures" / hex;
}

// Pictures of builds long gone go, so the cache does not grow with every build.
void forgetOldFolders(const fs::path& kept) {
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> folders;
    for (const auto& entry : fs::directory_iterator(kept.parent_path(), ec))
        if (entry.is_directory(ec) && entry.path() != kept)
            folders.emplace_back(entry.last_write_time(ec), entry.path());
    // `kept` is not in the list, so three others may stay beside it. With five others, sorted
    // newest first, indexes 3 and 4 are removed.
    if (folders.size() < kFoldersKept) return;
    std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = kFoldersKept - 1; i < folders.size(); ++i) fs::remove_all(folders[i].second, ec);
}

}  // namespace

std::optional<Picture> loadPicture(std::string_view name) {
    if (!fileNameFor(name)) return std::nullopt;
    const fs::path folder = folderNow();
    if (folder.empty()) return std::nullopt;
    const fs::path file = folder / (std::string(name) + ".pixels");
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return std::nullopt;
    Header h{};
    std::optional<Picture> got;
    if (std::fread(&h, sizeof h, 1, in) == 1 && std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 &&
        h.width > 0 && h.height > 0 && h.width <= kLargestSide && h.height <= kLargestSide) {
        std::error_code ec;
        const std::size_t pixels = std::size_t(h.width) * h.height;
        // The exact size is required before the image is allocated: 100 x 50 pixels need 40 + 4 *
        // 5000 = 20040 bytes. A truncated or overlong file leaves `got` empty.
        if (fs::file_size(file, ec) == sizeof h + 4 * pixels && !ec) {
            Picture pic;
            pic.image = std::make_shared<Image>(int(h.width), int(h.height));
            if (std::fread(pic.image->pixels(), 4, pixels, in) == pixels) {
                pic.image->touch();
                pic.pixelsPerUnit = h.pixelsPerUnit;
                std::copy(std::begin(h.border), std::end(h.border), pic.border.begin());
                pic.usesText = h.usesText != 0;
                got = std::move(pic);
            }
        }
    }
    std::fclose(in);
    return got;
}

void storePicture(std::string_view name, const Picture& picture) {
    if (!fileNameFor(name) || !picture.image) return;
    const fs::path folder = folderNow();
    if (folder.empty()) return;
    std::error_code ec;
    // True only when a folder was really made, so the clean-up runs for a new folder and not on
    // every store. An existing folder gives false without an error.
    if (fs::create_directories(folder, ec)) forgetOldFolders(folder);
    if (ec) return;
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.width = std::uint32_t(picture.image->width());
    h.height = std::uint32_t(picture.image->height());
    h.usesText = picture.usesText ? 1 : 0;
    h.pixelsPerUnit = picture.pixelsPerUnit;
    std::copy(picture.border.begin(), picture.border.end(), std::begin(h.border));
    const std::size_t pixels = std::size_t(h.width) * h.height;
    replaceFileAtomically(folder / (std::string(name) + ".pixels"), [&](const fs::path& temporary) {
        FILE* out = std::fopen(temporary.c_str(), "wb");
        if (!out) return false;
        const bool written = std::fwrite(&h, sizeof h, 1, out) == 1 &&
                             std::fwrite(picture.image->pixels(), 4, pixels, out) == pixels;
        // Closing comes first so that the file is closed even after a failed write, and because
        // buffered bytes may fail to reach the disk only then.
        return std::fclose(out) == 0 && written;
    });
}

}  // namespace tf::art::detail
