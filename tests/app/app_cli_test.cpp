// The command line as demos, benchmarks and players use it: a headless autoplay run prints exactly
// one summary line, last, and writes its screenshot; bad arguments are refused.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <tuple>
#include <utility>

namespace {

namespace fs = std::filesystem;

struct CliResult {
    int status;
    std::string out;
};

// The binary's stdout, and its stderr too when asked.
CliResult run(const std::string& args, bool errorsToo = false) {
    const char* cache = std::getenv("TILEFALL_TEST_CACHE");
    std::string cmd = std::string(TILEFALL_BINARY) + " " + args;
    if (cache) cmd += std::string(" --cache-dir ") + cache;
    cmd += errorsToo ? " 2>&1" : " 2>/dev/null";
    CliResult r{0, {}};
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    while (fgets(buf.data(), int(buf.size()), p)) r.out += buf.data();
    r.status = pclose(p);
    return r;
}

TEST(AppCli, HeadlessAutoplayPrintsOneSummaryLineLastAndWritesTheScreenshot) {
    const fs::path shot = fs::temp_directory_path() / ("tilefall-cli-" + std::to_string(getpid()) + ".png");
    const CliResult r = run("--headless --autoplay --seconds 20 --seed 3 --screenshot " + shot.string());
    ASSERT_EQ(r.status, 0) << r.out;
    const std::regex line(
        R"(summary: frames=(\d+) sim_seconds=([\d.]+) wall_seconds=[\d.]+ hits=(\d+) misses=(\d+) score=(-?\d+) lives=(-?\d+) game_over=([01]) game_seconds=([\d.]+) paused=([01])\n$)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, line)) << r.out;
    EXPECT_EQ(m[1], "1200");
    EXPECT_EQ(m[2], "20.00");
    EXPECT_GT(std::stoi(m[3]), 0) << "the bot hits tiles through the pointer path";
    EXPECT_EQ(m[9], "0") << "nothing paused the game";
    EXPECT_EQ(m[8], "20.000") << "so the game clock ran with the frames";
    EXPECT_EQ(r.out.find("summary:"), r.out.rfind("summary:")) << "exactly one summary line";
    ASSERT_TRUE(fs::exists(shot));
    EXPECT_GT(fs::file_size(shot), 10000u);
    fs::remove(shot);
}

// The PNG's own width and height, from its header.
std::pair<int, int> pngSize(const fs::path& file) {
    unsigned char head[24] = {};
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return {0, 0};
    const std::size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (got != sizeof head) return {0, 0};
    auto word = [&](int at) {
        return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3];
    };
    return {word(16), word(20)};
}

TEST(AppCli, TheScreenshotHasTheSizeAskedFor) {
    const fs::path shot =
        fs::temp_directory_path() / ("tilefall-cli-size-" + std::to_string(getpid()) + ".png");
    for (auto [size, w, h] : {std::tuple{"1080x2340", 1080, 2340}, std::tuple{"1920x1080", 1920, 1080}}) {
        const CliResult r = run(std::string("--headless --scene 1 --seconds 0.5 --no-audio --size ") + size +
                                " --screenshot " + shot.string());
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(pngSize(shot), std::make_pair(w, h)) << size;
        fs::remove(shot);
    }
}

TEST(AppCli, TheSameSeedPlaysTheSameGame) {
    auto summary = [](const std::string& out) {
        const auto at = out.find("summary:");
        std::string s = out.substr(at);
        // Wall time differs from run to run; everything else must not.
        return std::regex_replace(s, std::regex(R"(wall_seconds=[\d.]+ )"), "");
    };
    const CliResult a = run("--headless --autoplay --seconds 30 --seed 9 --accuracy 0.8");
    const CliResult b = run("--headless --autoplay --seconds 30 --seed 9 --accuracy 0.8");
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(summary(a.out), summary(b.out));
}

// The bot on the column keys makes the very moves it makes with pointers, so the game it plays
// scores the same to the point.
TEST(AppCli, TheBotOnTheColumnKeysScoresAsThePointerBotDoes) {
    auto played = [](const std::string& out) {
        std::smatch m;
        const bool found = std::regex_search(out, m, std::regex(R"(hits=(\d+) misses=(\d+) score=(-?\d+))"));
        return found ? m.str(0) : std::string("no summary: ") + out;
    };
    for (const char* seed : {"1", "5"}) {
        SCOPED_TRACE(seed);
        const std::string common =
            std::string("--headless --autoplay --seconds 120 --no-audio --no-render --seed ") + seed;
        const CliResult pointer = run(common + " --autoplay-input pointer");
        const CliResult keys = run(common + " --autoplay-input keys");
        ASSERT_EQ(pointer.status, 0);
        ASSERT_EQ(keys.status, 0);
        EXPECT_EQ(played(keys.out), played(pointer.out));
        EXPECT_EQ(played(pointer.out), played(run(common).out)) << "pointers unless told";
        EXPECT_EQ(played(keys.out).find("hits=0 "), std::string::npos) << "the keys hit tiles";
    }
}

// SONG mode from the command line: the bot at full accuracy misses nothing, with pointers or keys,
// and the same seed plays the same run.
TEST(AppCli, TheBotPlaysSongModeWithoutAMiss) {
    auto played = [](const std::string& out) {
        std::smatch m;
        const bool found =
            std::regex_search(out, m, std::regex(R"(hits=(\d+) misses=(\d+) score=(-?\d+) lives=(-?\d+))"));
        return found ? m : std::smatch{};
    };
    const std::string common =
        "--headless --autoplay --mode song --accuracy 1 --seconds 25 --no-render --song 4";
    const CliResult pointer = run(common);
    const CliResult keys = run(common + " --autoplay-input keys");
    ASSERT_EQ(pointer.status, 0) << pointer.out;
    ASSERT_EQ(keys.status, 0) << keys.out;
    const std::smatch p = played(pointer.out), k = played(keys.out);
    ASSERT_FALSE(p.empty()) << pointer.out;
    ASSERT_FALSE(k.empty()) << keys.out;
    EXPECT_GT(std::stoi(p[1]), 20) << "the tune's tiles were touched";
    EXPECT_EQ(p[2], "0");
    EXPECT_EQ(p[4], "3");
    EXPECT_EQ(p.str(0), k.str(0)) << "the keys make the same moves";
    const CliResult classic =
        run("--headless --autoplay --mode classic --accuracy 1 --seconds 25 --no-render --song 4");
    ASSERT_EQ(classic.status, 0);
    EXPECT_NE(played(classic.out).str(0), p.str(0)) << "CLASSIC is another game";
}

TEST(AppCli, BadArgumentsAreRefused) {
    for (const char* args :
         {"--bogus", "--seconds", "--seconds abc", "--scene 9", "--backend", "--backend ftp://x",
          "--backend 127.0.0.1:80", "--autoplay-input", "--autoplay-input feet", "--write-icons", "--size",
          "--size 540", "--size 0x960", "--size 540x960x2", "--size 540by960", "--mode", "--mode sideways"}) {
        const CliResult r = run(args);
        EXPECT_NE(r.status, 0) << args;
    }
}

// A number out of its flag's range is refused as a wrong option is (status 2), by a message that
// names the flag and what it takes, before anything runs.
TEST(AppCli, OutOfRangeNumbersAreRefusedWithStatus2AndTheirRange) {
    struct Case {
        const char* args;
        const char* says;
    };
    for (const Case c :
         {Case{"--accuracy 2", "--accuracy takes a share from 0 to 1, not 2"},
          Case{"--accuracy -1", "--accuracy takes a share from 0 to 1, not -1"},
          Case{"--accuracy nan", "--accuracy takes a share from 0 to 1, not nan"},
          Case{"--audio-buffer 0", "--audio-buffer takes 16 to 8192 frames, not 0"},
          Case{"--audio-buffer 100000", "--audio-buffer takes 16 to 8192 frames, not 100000"},
          Case{"--audio-buffer 256.5", "--audio-buffer takes a whole number of frames"},
          Case{"--seconds -5", "--seconds takes more than 0 and at most 1000000 seconds, not -5"},
          Case{"--seconds 0", "--seconds takes more than 0 and at most 1000000 seconds, not 0"},
          Case{"--seconds 1e9", "--seconds takes more than 0 and at most 1000000 seconds, not 1e9"}}) {
        const CliResult r = run(std::string("--headless --autoplay ") + c.args, true);
        ASSERT_TRUE(WIFEXITED(r.status)) << c.args;
        EXPECT_EQ(WEXITSTATUS(r.status), 2) << c.args << ": " << r.out;
        EXPECT_NE(r.out.find(std::string("tilefall: ") + c.says), std::string::npos)
            << c.args << ": " << r.out;
        EXPECT_EQ(r.out.find("summary:"), std::string::npos) << c.args << ": nothing ran";
    }
    for (const char* edge : {"--accuracy 0 --seconds 0.1", "--accuracy 1 --seconds 0.1",
                             "--audio-buffer 16 --seconds 0.1", "--audio-buffer 8192 --seconds 0.1"}) {
        const CliResult r = run(std::string("--headless --autoplay --no-audio ") + edge);
        EXPECT_EQ(r.status, 0) << edge << ": " << r.out;
    }
}

// A long melody game keeps its scene the same size: the soak's line, last, counts growth and a
// stalled spawner as failures (two minutes: the first and the last are measured).
TEST(AppCli, TheMelodySoakEndsWithItsBenchLineCountingFailures) {
    const CliResult r = run("--bench melody-soak --seconds 120 --no-audio");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::regex line(
        R"(bench: name=melody-soak minutes=2 objects_start=(\d+) objects_end=(\d+) .* last_speed=[\d.]+ failures=(\d+)\n$)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, line)) << r.out;
    EXPECT_EQ(m[1], m[2]);
    EXPECT_EQ(m[3], "0");
}

// The version is the build's, printed alone by --version and heading --help.
TEST(AppCli, VersionIsPrintedAloneAndHeadsTheHelp) {
    const CliResult version = run("--version");
    ASSERT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tilefall " TILEFALL_VERSION "\n");
    const CliResult help = run("--help");
    ASSERT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(version.out, 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos);
}

// The main menu logs in at once and sends the gold after 3 s; with no service at the given URL
// both fail into the error popup and the run still ends with its summary.
TEST(AppCli, TheMenuRunsOnWhenTheBackendCannotBeReached) {
    const CliResult r = run("--headless --seconds 4 --no-audio --backend http://127.0.0.1:9");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("summary: frames=240 "), std::string::npos) << r.out;
}

}  // namespace
