// An import killed at any of its steps (rendering the song into the sound cache, writing the copy,
// the copy in place before the store keeps its entries) leaves nothing behind after the next
// launch: no temporary file, no song file that no song names, and the songs kept before.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "platform/store/prefs.h"
#include "songmenu/my_songs.h"
#include "support/my_music_test_support.h"

namespace tf::test {
namespace {

struct Folders {
    fs::path data, cache;
    fs::path songs() const { return data / "my-songs"; }
    fs::path sounds() const { return cache / "sounds"; }
};

std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

bool anyTemporary(const fs::path& dir) {
    for (const std::string& n : names(dir))
        if (n.find(".tmp-") != std::string::npos) return true;
    return false;
}

std::string args(const Folders& f) {
    return " --data-dir '" + f.data.string() + "' --cache-dir '" + f.cache.string() + "'";
}

// The files the store names, as the game reads them.
std::set<std::string> namedSongFiles(const fs::path& data) {
    auto store = Prefs::open(data / "prefs.sqlite");
    std::set<std::string> out;
    for (const auto& s : songmenu::mySongs(*store)) out.insert(s.file);
    return out;
}

// A launch into the song menu, as a player's next one.
void nextLaunch(const Folders& f) {
    const auto r =
        runCommand(std::string(TILEFALL_BINARY) + " --headless --scene 1 --seconds 0.5 --no-audio" + args(f));
    ASSERT_EQ(r.status, 0) << r.out;
}

class MySongsKilledImport : public ::testing::Test {
protected:
    void SetUp() override {
        TF_NEED_TOOL("abc2midi", "abcmidi");
        walk_ = abcToMidi(fixture("morning_walk.abc"), folders_.file("walk.mid"));
        band_ = abcToMidi(fixture("band.abc"), folders_.file("band.mid"));
    }
    // A data folder that already keeps one song, and a sound cache of its own, so that the next
    // import renders and writes.
    Folders withOneSong(const std::string& name) {
        const Folders f{folders_.file(name + "/data"), folders_.file(name + "/cache")};
        fs::create_directories(f.data);
        const auto r =
            runCommand(std::string(TILEFALL_BINARY) + " --import '" + walk_.string() + "'" + args(f));
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(namedSongFiles(f.data).size(), 1u);
        fs::remove_all(f.cache);
        return f;
    }
    OwnFolders folders_;
    fs::path walk_, band_;
};

// The import run under strace, which stops it at an exact system call: the first rename puts the
// render in place in the sound cache, the second the copy in the songs folder.
pid_t startTracedImport(const fs::path& song, const Folders& f, const std::string& inject) {
    const pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        if (inject.empty()) {
            execl(TILEFALL_BINARY, TILEFALL_BINARY, "--import", song.c_str(), "--data-dir", f.data.c_str(),
                  "--cache-dir", f.cache.c_str(), static_cast<char*>(nullptr));
        } else {
            execlp("strace", "strace", "-q", "-o", "/dev/null", "-e", "trace=rename", "-e", inject.c_str(),
                   TILEFALL_BINARY, "--import", song.c_str(), "--data-dir", f.data.c_str(), "--cache-dir",
                   f.cache.c_str(), static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    return pid;
}

// The game under strace: strace's one child.
pid_t tracedGame(pid_t strace) {
    std::ifstream children("/proc/" + std::to_string(strace) + "/task/" + std::to_string(strace) +
                           "/children");
    pid_t game = 0;
    children >> game;
    return game;
}

std::vector<std::string> unnamedCopies(const Folders& f) {
    const auto named = namedSongFiles(f.data);
    std::vector<std::string> out;
    for (const std::string& n : names(f.songs()))
        if (n.find(".tmp-") == std::string::npos && !named.contains(n)) out.push_back(n);
    return out;
}

TEST_F(MySongsKilledImport, AtEveryStepLeavesNothingAfterTheNextLaunch) {
    TF_NEED_TOOL("strace", "strace");
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const struct {
        const char* name;
        std::string inject;                        // what strace does to the import; "" for no strace
        std::function<bool(const Folders&)> left;  // what the killed import left, before the next launch
    } steps[] = {
        {"at once", "", [](const Folders&) { return true; }},
        {"as the render goes into the sound cache", "inject=rename:signal=KILL:when=1",
         [](const Folders& f) { return anyTemporary(f.sounds()); }},
        {"as the copy goes into the songs folder", "inject=rename:signal=KILL:when=2",
         [](const Folders& f) { return anyTemporary(f.songs()); }},
        // Held just after the copy is in place, and killed there: the store never names it.
        {"with the copy in place", "inject=rename:delay_exit=120s:when=2",
         [](const Folders& f) { return unnamedCopies(f).size() == 1; }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const Folders f = withOneSong(std::to_string(&step - steps));
        const auto before = namedSongFiles(f.data);

        const pid_t child = startTracedImport(band_, f, step.inject);
        ASSERT_GT(child, 0);
        if (step.inject.empty()) {
            kill(child, SIGKILL);
        } else if (step.inject.find("delay_exit") != std::string::npos) {
            // The copy appears, and then the game waits in strace's hold until it is killed.
            int copies = 0;
            for (int i = 0; i < 1200000 && copies < 2; ++i) {
                copies = 0;
                for (const std::string& n : names(f.songs())) copies += n.find(".tmp-") == std::string::npos;
                if (copies < 2) std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            ASSERT_EQ(copies, 2) << "the copy never came";
            const pid_t game = tracedGame(child);
            ASSERT_GT(game, 0);
            // A game held by its tracer dies only once the tracer lets go of it; the game then
            // comes to this process (a subreaper), which reaps it, so no zombie looks alive.
            kill(game, SIGKILL);
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            bool reaped = false;
            for (int i = 0; i < 60000 && !reaped; ++i) {
                reaped = waitpid(game, nullptr, WNOHANG) == game;
                if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_TRUE(reaped) << "the held game did not end";
        }
        if (step.inject.find("delay_exit") == std::string::npos) waitpid(child, nullptr, 0);
        EXPECT_TRUE(step.left(f)) << "the import was not stopped at its step";

        nextLaunch(f);
        EXPECT_FALSE(anyTemporary(f.songs())) << names(f.songs()).front();
        EXPECT_FALSE(anyTemporary(f.sounds()));
        const auto named = namedSongFiles(f.data);
        EXPECT_TRUE(std::includes(named.begin(), named.end(), before.begin(), before.end()))
            << "a song kept before is gone";
        const auto files = names(f.songs());
        EXPECT_EQ(std::set<std::string>(files.begin(), files.end()), named)
            << "every file is a song's, and every song has its file";
    }
}

// What a killed import can leave, put there by hand: the next launch removes exactly that, and
// nothing a running import or a song still needs.
TEST_F(MySongsKilledImport, TheNextLaunchRemovesOnlyWhatNoSongOrRunningImportNeeds) {
    const Folders f = withOneSong("by-hand");
    fs::create_directories(f.sounds());
    const std::string kept = *namedSongFiles(f.data).begin();
    // The number of a process that has ended: its temporary files are nobody's.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string dead = ".tmp-" + std::to_string(gone) + "-0";
    const std::string alive = ".tmp-" + std::to_string(getpid()) + "-0";
    const fs::path outside = folders_.file("outside.mid");
    writeFile(outside, "a file of the player's");

    writeFile(f.songs() / "0123456789abcdef.mid", "a copy whose entries were never kept");
    writeFile(f.songs() / ("fedcba9876543210.mid" + dead), "half a copy");
    writeFile(f.songs() / ("0000111122223333.mid" + alive), "a copy being written now");
    fs::create_symlink(outside, f.songs() / "link.mid");
    writeFile(f.sounds() / ("aaaabbbbccccdddd.wav" + dead), "half a render");
    writeFile(f.sounds() / ("eeeeffff00001111.wav" + alive), "a render being written now");
    writeFile(f.sounds() / "2222333344445555.wav", "a cache file");

    nextLaunch(f);
    EXPECT_EQ(names(f.songs()), (std::vector<std::string>{"0000111122223333.mid" + alive, kept}));
    EXPECT_FALSE(fs::exists(f.sounds() / ("aaaabbbbccccdddd.wav" + dead)));
    EXPECT_TRUE(fs::exists(f.sounds() / ("eeeeffff00001111.wav" + alive)));
    EXPECT_TRUE(fs::exists(f.sounds() / "2222333344445555.wav"));
    EXPECT_EQ(readFile(outside), "a file of the player's") << "a link goes, never what it points to";
}

}  // namespace
}  // namespace tf::test
