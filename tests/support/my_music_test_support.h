#pragma once
// Shared by the tests of the player's own music: MIDI files written by other tools (abc2midi from
// the ABC tunes in tests/fixtures/my_music, csvmidi from CSV text), read back with midicsv, and
// the game's own command line. Each test keeps its data folder to itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/paths.h"

namespace tf::test {

namespace fs = std::filesystem;

inline bool haveTool(const std::string& name) {
    return std::system(("command -v " + name + " > /dev/null 2>&1").c_str()) == 0;
}

#define TF_NEED_TOOL(name, package)  \
    if (!::tf::test::haveTool(name)) \
    GTEST_SKIP() << name " is not installed (Debian package " package "; scripts/setup-packages.sh --tests)"

inline fs::path fixture(const std::string& name) {
    return fs::path(TILEFALL_SOURCE_DIR) / "tests/fixtures/my_music" / name;
}

inline void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct CommandResult {
    int status = 0;
    std::string out;  // stdout and stderr together
};

inline CommandResult runCommand(const std::string& cmd) {
    CommandResult r;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    std::array<char, 4096> buf;
    while (fgets(buf.data(), int(buf.size()), p)) r.out += buf.data();
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// `tilefall` with the shared sound cache and the given data folder.
inline CommandResult tilefall(const std::string& args, const fs::path& dataDir) {
    std::string cmd = std::string(TILEFALL_BINARY) + " " + args + " --data-dir '" + dataDir.string() + "'";
    if (const char* cache = std::getenv("TILEFALL_TEST_CACHE")) cmd += std::string(" --cache-dir ") + cache;
    return runCommand(cmd);
}

inline fs::path abcToMidi(const fs::path& abc, const fs::path& out) {
    const auto r = runCommand("abc2midi '" + abc.string() + "' -o '" + out.string() + "'");
    EXPECT_TRUE(fs::exists(out)) << r.out;
    return out;
}

inline fs::path csvToMidi(const std::string& csv, const fs::path& out) {
    const fs::path text = out.string() + ".csv";
    writeFile(text, csv);
    const auto r = runCommand("csvmidi '" + text.string() + "' '" + out.string() + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    return out;
}

inline std::string midiToCsv(const fs::path& midi) {
    return runCommand("midicsv '" + midi.string() + "'").out;
}

// A data folder and a scratch folder of the test's own, the data folder in effect for the game.
class OwnFolders {
public:
    OwnFolders() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() / ("tilefall-mymusic-" + std::to_string(getpid()) + "-" +
                                             info->test_suite_name() + "-" + info->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "data");
        fs::create_directories(root_ / "files");
        previous_ = paths::dataDir();
        paths::overrideDataDir(root_ / "data");
    }
    ~OwnFolders() {
        paths::overrideDataDir(previous_);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path data() const { return root_ / "data"; }
    fs::path file(const std::string& name) const { return root_ / "files" / name; }

private:
    fs::path root_, previous_;
};

}  // namespace tf::test
