#pragma once
// Shared by the screenshot tests: where their pictures go, and saving one with a check that it
// shows something.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "backends/headless/headless_runner.h"

namespace tf::test {

// The folder named by TILEFALL_SCREENSHOT_DIR (how the pictures in docs/ are made), or else a
// temporary one of this run's own, "tilefall-<topic>-shots-<pid>". Created if missing.
inline std::filesystem::path screenshotDir(const std::string& topic) {
    const char* dir = std::getenv("TILEFALL_SCREENSHOT_DIR");
    std::filesystem::path path = dir && *dir
                                     ? std::filesystem::path(dir)
                                     : std::filesystem::temp_directory_path() /
                                           ("tilefall-" + topic + "-shots-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path;
}

// Saves the runner's current frame as <dir>/<name>.png. A PNG smaller than `minBytes` compresses
// that well only when the frame is (nearly) blank.
inline void saveScreenshot(HeadlessRunner& runner, const std::filesystem::path& dir, const std::string& name,
                           std::uintmax_t minBytes) {
    const auto file = dir / (name + ".png");
    ASSERT_TRUE(runner.screenshot(file)) << file;
    EXPECT_GT(std::filesystem::file_size(file), minBytes) << name << " looks empty";
}

}  // namespace tf::test
