// Bad content never crashes the game nor eats the machine's memory: the real game, started on a copy
// of the content folder with one thing broken, stops with a message that names the file and line.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "support/prefs_test_support.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

// Starts the real game binary as a child process on a content folder and judges it by how it ends
// and what it prints. Each row of a table breaks a fresh copy of the content in one way and gives
// the arguments to start with and the refusal to expect; one test takes the rows in turn through
// runGame and refusalNamed. The other test runs the unbroken folder with the arguments of the song
// rows, which shows that those arguments alone cause no refusal.
struct Outcome {
    bool finished = false;  // within the time allowed
    bool signalled = false;
    int signal = 0;
    int exitCode = -1;
    std::string output;
};

// Runs the game on `content` and returns how it ended.
Outcome runGame(const fs::path& content, const fs::path& work, const std::vector<std::string>& args) {
    const fs::path log = work / "output.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("TILEFALL_CONTENT_DIR", content.c_str(), 1);
        // Both streams go to the one log, so a refusal is found whichever it was printed on. The
        // child leaves by _exit, here with 126 and below with 127 when execv fails, because exit
        // would run the test process's own exit handlers a second time.
        if (!freopen(log.c_str(), "w", stdout) || dup2(fileno(stdout), STDERR_FILENO) < 0) _exit(126);
        const char* cache = std::getenv("TILEFALL_TEST_CACHE");
        const std::string cacheDir = cache ? cache : (work / "cache").string();
        std::vector<std::string> all = {TILEFALL_BINARY,          "--headless",  "--no-render", "--data-dir",
                                        (work / "data").string(), "--cache-dir", cacheDir};
        all.insert(all.end(), args.begin(), args.end());
        // The pointers lead into the strings of `all`, which must not change from here on. execv
        // needs the null at the end to know where the arguments stop.
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(TILEFALL_BINARY, argv.data());
        _exit(127);
    }
    Outcome out;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // With WNOHANG waitpid returns 0 while the game still runs, which lets the loop watch the
    // deadline; a blocking wait would hang along with the game.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // The killed child still has to be reaped, or it would stay a zombie. `finished`
            // remains false, so the status of this kill is not reported as a crash.
            waitpid(pid, &status, 0);
            out.output = test::readFileBytes(log);
            return out;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    out.finished = true;
    out.signalled = WIFSIGNALED(status);
    out.signal = out.signalled ? WTERMSIG(status) : 0;
    // The exit code has meaning only after a normal exit; after a signal it stays -1, which
    // matches neither code the test accepts.
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    out.output = test::readFileBytes(log);
    return out;
}

// Changes the first occurrence only. Text that is not there fails the test at this point and
// leaves the file as it was.
void replaceInFile(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = test::readFileBytes(file);
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " not in " << file;
    text.replace(at, from.size(), to);
    test::writeFileBytes(file, text);
}

void appendToFile(const fs::path& file, const std::string& text) {
    test::writeFileBytes(file, test::readFileBytes(file) + text);
}

struct BadContent {
    const char* name;
    std::function<void(const fs::path& content)> breakIt;
    std::vector<std::string> args;  // what the player opens
    const char* file;               // the refusal reads "<file>:<line>: ...<problem>..."
    int line;                       // 0: any line
    const char* problem;
};

// True when a line of `output` holds "<file>:<line>: " followed, on the same line, by `problem`.
bool refusalNamed(const std::string& output, const BadContent& c) {
    const std::string head = std::string(c.file) + ":";
    for (auto at = output.find(head); at != std::string::npos; at = output.find(head, at + 1)) {
        // For "twinkle.notes:3: 'tempo' must be" the head is 14 characters, so i is 14 and digits
        // stops at 15, where ": " has to follow. A folder printed before the name does no harm,
        // since the head is searched for anywhere.
        std::size_t i = at + head.size(), digits = i;
        while (digits < output.size() && std::isdigit(static_cast<unsigned char>(output[digits]))) ++digits;
        // An empty number must be turned away before the next line, where std::stoi would throw on
        // it.
        if (digits == i || output.compare(digits, 2, ": ") != 0) continue;
        if (c.line != 0 && std::stoi(output.substr(i, digits - i)) != c.line) continue;
        // On a last line without a newline `end` is npos, and substr then simply runs to the end
        // of the output.
        const auto end = output.find('\n', digits);
        if (output.substr(digits, end - digits).find(c.problem) != std::string::npos) return true;
    }
    return false;
}

const std::vector<std::string> kSongGame = {"--autoplay", "--seconds", "2"};
const std::vector<std::string> kMelodyMenu = {"--scene", "2", "--seconds", "1"};

const BadContent kBadContent[] = {
    {"a songs table with no songs",
     [](const fs::path& c) {
         const std::string table = test::readFileBytes(c / "songs.tsv");
         test::writeFileBytes(c / "songs.tsv", table.substr(0, table.find('\n') + 1));  // the header only
     },
     kSongGame, "songs.tsv", 1, "no songs"},
    {"tempo 1e300",
     [](const fs::path& c) { replaceInFile(c / "songs/twinkle.notes", "tempo 100", "tempo 1e300"); },
     kSongGame, "twinkle.notes", 3, "'tempo' must be"},
    {"tempo 1e-300",
     [](const fs::path& c) { replaceInFile(c / "songs/twinkle.notes", "tempo 100", "tempo 1e-300"); },
     kSongGame, "twinkle.notes", 3, "'tempo' must be"},
    {"a note a trillion beats long",
     [](const fs::path& c) { appendToFile(c / "songs/twinkle.notes", "\nrh: C4:1e12\n"); }, kSongGame,
     "twinkle.notes", 0, "part 'rh' runs past"},
    {"repeats nested six deep",
     [](const fs::path& c) {
         // Six levels of 64 make 64^6, about 69 billion notes, from one short line.
         appendToFile(c / "songs/twinkle.notes", "\nrh: (((((( C4:1/64 )x64 )x64 )x64 )x64 )x64 )x64\n");
     },
     kSongGame, "twinkle.notes", 0, "once repeats"},
    {"an instrument held for a billion seconds",
     [](const fs::path& c) {
         replaceInFile(c / "instruments.tsv", "piano\t0\t59\t1.6", "piano\t0\t59\t1e9");
     },
     kMelodyMenu, "instruments.tsv", 2, "seconds must be"},
};

TEST(ContentRefusal, BadContentStopsTheGameWithFileAndLineNeverACrash) {
    for (const BadContent& c : kBadContent) {
        SCOPED_TRACE(c.name);
        test::PrefsTempDir work;
        const fs::path content = work / "content";
        fs::copy(TILEFALL_CONTENT_DIR, content, fs::copy_options::recursive);
        c.breakIt(content);

        const Outcome out = runGame(content, work.path(), c.args);
        ASSERT_TRUE(out.finished) << "still running after a minute:\n" << out.output;
        EXPECT_FALSE(out.signalled) << "crashed with signal " << out.signal << ":\n" << out.output;
        // The game stops, or (the melody maker without its instruments) plays on without them.
        EXPECT_TRUE(out.exitCode == 1 || out.exitCode == 0) << out.output;
        // An exit code of 0 is not enough to pass: the file, the line and the problem must have
        // been printed too.
        EXPECT_TRUE(refusalNamed(out.output, c)) << out.output;
    }
}

TEST(ContentRefusal, TheShippedContentPlays) {
    test::PrefsTempDir work;
    const Outcome out = runGame(TILEFALL_CONTENT_DIR, work.path(), kSongGame);
    ASSERT_TRUE(out.finished);
    EXPECT_EQ(out.exitCode, 0) << out.output;
}

}  // namespace
}  // namespace tf
