// A player's first run prints what the player should read and nothing else: with no display, the
// demo says where its picture went; in a window on a machine with no sound card, one line says
// there is no sound. Neither the sound libraries nor the display libraries speak on their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::vector<std::string> lines;  // stdout and stderr together, in order
};

// The binary as a player starts it, from `folder`, with the environment changed by `env`
// (arguments to env(1): "-u NAME" or "NAME=VALUE").
Outcome runFrom(const fs::path& folder, const std::string& env, const std::string& args) {
    std::string cmd = "cd '" + folder.string() + "' && env " + env + " " + TILEFALL_BINARY + " " + args;
    if (const char* cache = std::getenv("TILEFALL_TEST_CACHE")) cmd += std::string(" --cache-dir ") + cache;
    cmd += " 2>&1";
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::string out;
    std::array<char, 4096> buf;
    while (fgets(buf.data(), int(buf.size()), p)) out += buf.data();
    r.status = pclose(p);
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) r.lines.push_back(line);
    return r;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

class FirstRun : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("tilefall-first-run-" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    fs::path folder_;
};

TEST_F(FirstRun, WithNoDisplayTheDemoSaysWhereItsPictureWentAndNothingElseButTheSummary) {
    const Outcome r = runFrom(
        folder_, "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR -u TILEFALL_LOG", "");
    ASSERT_EQ(r.status, 0) << joined(r.lines);
    ASSERT_EQ(r.lines.size(), 2u) << joined(r.lines);
    const fs::path picture = folder_ / "tilefall-demo.png";
    EXPECT_EQ(r.lines[0].rfind("No display available", 0), 0u) << r.lines[0];
    EXPECT_NE(r.lines[0].find("goes to " + picture.string()), std::string::npos) << r.lines[0];
    EXPECT_EQ(r.lines[1].rfind("summary: ", 0), 0u) << r.lines[1];
    ASSERT_TRUE(fs::exists(picture));
    EXPECT_GT(fs::file_size(picture), 10000u);
}

// ALSA with a card that is not there fails the way a machine with no sound card does, whatever
// this machine has. In a sanitizer build the window's system libraries (D-Bus, the GL driver) keep
// memory they never free; the leak check is for our code, which the in-process tests cover.
TEST_F(FirstRun, AWindowWithNoSoundDeviceSaysSoInOneLine) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    const Outcome r =
        runFrom(folder_,
                "-u XDG_RUNTIME_DIR -u TILEFALL_LOG SDL_AUDIODRIVER=alsa ALSA_CARD=tilefall-no-such-card "
                "ASAN_OPTIONS=detect_leaks=0",
                "--bench startup-game --data-dir '" + (folder_ / "data").string() + "'");
    ASSERT_EQ(r.status, 0) << joined(r.lines);
    int sound = 0, other = 0;
    for (const auto& line : r.lines) {
        if (line.rfind("bench: ", 0) == 0) continue;
        (line.find("No sound device") != std::string::npos ? sound : other)++;
    }
    EXPECT_EQ(sound, 1) << joined(r.lines);
    EXPECT_EQ(other, 0) << joined(r.lines);
    // The probe's own line, last: the dummy device the game falls back to counts as open.
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines.back().rfind("bench: name=startup-game frame_ms=", 0), 0u) << r.lines.back();
    EXPECT_NE(r.lines.back().find(" sound_device=open failures=0"), std::string::npos) << r.lines.back();
}

}  // namespace
