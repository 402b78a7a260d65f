// `--bench chart-sync` as its command is given: one song in SONG mode to its end, headless and in
// a real window with SDL's dummy audio device, each ending with its bench line and naming the path
// it took. How close the tiles came is the benchmark's to say, not a test's: only the headless
// path, whose clock is the frames', is held to no failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(ChartSyncBench, EachPathPlaysTheSongToItsEndAndEndsWithItsLine) {
    struct Case {
        const char* path;
        const char* args;
        const char* env;
    };
    const fs::path data = fs::temp_directory_path() / ("tilefall-chart-sync-" + std::to_string(getpid()));
    for (const Case& c : {Case{"headless", "--headless", ""}, Case{"window", "", "SDL_AUDIODRIVER=dummy"}}) {
        SCOPED_TRACE(c.path);
        const bool window = std::string(c.path) == "window";
        // The game pauses when its window loses the focus, as for a player who looks away, and
        // the suite's other windows on a shared display take it: the song would never end.
        if (window && std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
            std::printf("no xvfb-run: the window path is not tried\n");
            continue;
        }
        std::string cmd = std::string(window ? "xvfb-run -a -s '-screen 0 1080x1920x24' " : "") + "env " +
                          c.env + " " + TILEFALL_BINARY + " --bench chart-sync --song 4 " + c.args +
                          " --data-dir '" + data.string() + "'";
        if (const char* cache = std::getenv("TILEFALL_TEST_CACHE"))
            cmd += std::string(" --cache-dir ") + cache;
        cmd += " 2>/dev/null";
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::array<char, 4096> buf;
        while (fgets(buf.data(), int(buf.size()), p)) out += buf.data();
        const int status = pclose(p);
        const std::regex line(
            R"(bench: name=chart-sync song=4 tiles=(\d+) mean_offset_ms=-?\d+\.\d{3} p99_offset_ms=\d+\.\d{3} failures=(\d+) path=(\w+)\n$)");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(out, m, line)) << out;
        EXPECT_GT(std::stoi(m[1]), 0);
        EXPECT_EQ(m[3], c.path) << out;
        EXPECT_EQ(out.find("never ended"), std::string::npos) << "the chart is played to its end: " << out;
        if (std::string(c.path) == "headless") {
            EXPECT_EQ(m[2], "0") << out;
            EXPECT_EQ(status, 0) << out;
        }
    }
    std::error_code ec;
    fs::remove_all(data, ec);
}

}  // namespace
