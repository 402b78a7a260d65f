/*
 * Walks the icon sizes in turn, making each directory before its PNG, and stops at the first
 * failure.
 */
#include "app/app_icon_files.h"

#include <cstdio>
#include <string>
#include <system_error>

#include "art/app_icon.h"
#include "backends/software/png_writer.h"

namespace tf::app {

bool writeAppIcons(const std::filesystem::path& root) {
    for (const int size : art::kAppIconSizes) {
        const std::string n = std::to_string(size);
        const auto dir = root / "hicolor" / (n + "x" + n) / "apps";
        std::error_code ec;
        // The result is false for an existing directory too, so only ec tells a failure.
        std::filesystem::create_directories(dir, ec);
        const auto file = dir / "tilefall.png";
        if (ec || !writePng(*art::appIcon(size), file)) {
            std::fprintf(stderr, "tilefall: cannot write %s\n", file.c_str());
            // Sizes already written stay on disk.
            return false;
        }
    }
    return true;
}

}  // namespace tf::app
