#pragma once
// Shared by the screenshot tests: where their pictures go, saving one with a check that it shows
// something, and a check that it still looks like the picture committed under docs/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/headless/headless_runner.h"
#include "platform/ui/image.h"
#include "support/png_reader.h"

namespace tf::test {

// Temporary shot folders go when the test process ends, unless a picture in them differed from
// the committed one: then they stay, so that the fresh picture can be looked at.
struct TemporaryShotFolders {
    std::vector<std::filesystem::path> made;
    bool keep = false;
    ~TemporaryShotFolders() {
        if (keep) return;
        std::error_code ec;
        for (const auto& folder : made) std::filesystem::remove_all(folder, ec);
    }
};
inline TemporaryShotFolders& temporaryShotFolders() {
    static TemporaryShotFolders folders;
    return folders;
}

// The folder named by TILEFALL_SCREENSHOT_DIR (how the pictures in docs/ are made), or else a
// temporary one of this run's own, "tilefall-<topic>-shots-<pid>". Created if missing.
inline std::filesystem::path screenshotDir(const std::string& topic) {
    const char* dir = std::getenv("TILEFALL_SCREENSHOT_DIR");
    if (dir && *dir) {
        std::filesystem::create_directories(dir);
        return dir;
    }
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tilefall-" + topic + "-shots-" + std::to_string(getpid()));
    std::vector<std::filesystem::path>& made = temporaryShotFolders().made;
    if (std::find(made.begin(), made.end(), path) == made.end()) made.push_back(path);
    std::filesystem::create_directories(path);
    return path;
}

// How far a fresh picture may stray from the committed one: a pixel counts as changed when a
// channel moves by more than kChannelTolerance, and the picture as changed when more than
// kChangedShare of its pixels do. Filtering and rounding in the renderer stay well inside that;
// a layer that went missing or moved does not.
inline constexpr int kChannelTolerance = 16;
inline constexpr double kChangedShare = 0.02;

struct PictureDifference {
    bool comparable = false;  // same size
    long changed = 0, total = 0;
    int worstChannel = 0;
};

inline PictureDifference difference(const Image& fresh, const DecodedPng& committed) {
    PictureDifference d;
    if (committed.width != fresh.width() || committed.height != fresh.height() ||
        committed.rgba.size() != std::size_t(fresh.width()) * fresh.height() * 4)
        return d;
    d.comparable = true;
    d.total = long(fresh.width()) * fresh.height();
    for (int y = 0; y < fresh.height(); ++y)
        for (int x = 0; x < fresh.width(); ++x) {
            const Color c = Image::unpack(fresh.at(x, y));
            const std::uint8_t* p = &committed.rgba[(std::size_t(y) * fresh.width() + x) * 4];
            int worst = 0;
            const float channels[4] = {c.r, c.g, c.b, c.a};
            for (int i = 0; i < 4; ++i)
                worst = std::max(worst, std::abs(int(std::lround(channels[i] * 255)) - int(p[i])));
            d.worstChannel = std::max(d.worstChannel, worst);
            d.changed += worst > kChannelTolerance;
        }
    return d;
}

// The committed picture of that name: docs/<name>.png or docs/screenshots/<name>.png.
inline std::filesystem::path committedScreenshot(const std::string& name) {
    const std::filesystem::path docs = TILEFALL_DOCS_DIR;
    for (const auto& file : {docs / (name + ".png"), docs / "screenshots" / (name + ".png")})
        if (std::filesystem::exists(file)) return file;
    return {};
}

// Saves the runner's current frame as <dir>/<name>.png. A PNG smaller than `minBytes` compresses
// that well only when the frame is (nearly) blank. Unless the pictures are being made for docs/,
// the frame must look like the committed picture of the same name: what a player sees does not
// change by accident. A scene that changes on purpose commits its new picture with the change.
inline void saveScreenshot(HeadlessRunner& runner, const std::filesystem::path& dir, const std::string& name,
                           std::uintmax_t minBytes) {
    const auto file = dir / (name + ".png");
    ASSERT_TRUE(runner.screenshot(file)) << file;
    const bool shows = std::filesystem::file_size(file) > minBytes;
    if (!shows) temporaryShotFolders().keep = true;
    EXPECT_TRUE(shows) << name << " looks empty: " << file;
    const char* making = std::getenv("TILEFALL_SCREENSHOT_DIR");
    if (making && *making) return;
    const std::filesystem::path committed = committedScreenshot(name);
    if (committed.empty()) {
        std::printf("note: no committed picture %s.png under docs/ to compare with\n", name.c_str());
        return;
    }
    const PictureDifference d = difference(*runner.paint(), decode(committed));
    ASSERT_TRUE(d.comparable) << name << ": the fresh picture and " << committed << " differ in size";
    const bool alike = double(d.changed) <= kChangedShare * double(d.total);
    if (!alike) temporaryShotFolders().keep = true;
    EXPECT_TRUE(alike) << name << ": " << d.changed << " of " << d.total << " pixels differ from "
                       << committed << " by more than " << kChannelTolerance << " (worst " << d.worstChannel
                       << "); the fresh one is " << file;
}

}  // namespace tf::test
