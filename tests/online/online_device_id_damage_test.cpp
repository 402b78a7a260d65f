// The device identifier is the player's leaderboard account. Whatever is found under its name, the
// game neither hangs on it nor quietly makes a second account: launches of the real binary into
// the main menu (which logs in to the in-process service) with a damaged, missing, linked or
// unkeepable `device-id`, and launches killed while the identifier is first made.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Launch {
    int status = -1;  // the exit status, 124 when it had to be stopped
    std::string log;  // stderr
};

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

pid_t startMainMenu(const fs::path& data, const fs::path& log) {
    const pid_t pid = fork();
    if (pid == 0) {
        const char* cache = std::getenv("TILEFALL_TEST_CACHE");
        const std::string cacheDir = cache ? cache : (data.parent_path() / "cache").string();
        freopen("/dev/null", "w", stdout);
        freopen(log.c_str(), "w", stderr);
        execl(TILEFALL_BINARY, TILEFALL_BINARY, "--headless", "--scene", "0", "--seconds", "5", "--no-render",
              "--no-audio", "--data-dir", data.c_str(), "--cache-dir", cacheDir.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// One launch into the main menu, to its end. A launch that hangs is stopped after a minute: far
// longer than the few seconds a launch takes on a loaded machine, and still a clear failure.
Launch launch(const fs::path& data) {
    const fs::path log = data.parent_path() / (data.filename().string() + ".log");
    const pid_t child = startMainMenu(data, log);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 6000 && !ended; ++i) {
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Launch l;
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        l.status = 124;
    } else {
        l.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    l.log = slurp(log);
    return l;
}

// Rows of a query on the service's file, one string a row (columns joined by a space); none when
// there is no file.
std::vector<std::string> rows(const fs::path& data, const std::string& sql) {
    std::vector<std::string> out;
    if (!fs::exists(data / "backend.sqlite")) return out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((data / "backend.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ADD_FAILURE() << "backend.sqlite cannot be opened";
        return out;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                row += (c ? " " : "") + std::string(text ? text : "");
            }
            out.push_back(row);
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

std::vector<std::string> accounts(const fs::path& data) {
    return rows(data, "SELECT custom_id FROM accounts ORDER BY player_id");
}

std::vector<fs::path> named(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
}

int linesWith(const std::string& log, const std::string& words) {
    int n = 0;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) n += line.find(words) != std::string::npos;
    return n;
}

std::string errorLines(const std::string& log) {
    std::string out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("[error]", 0) == 0) out += line + "\n";
    return out;
}

mode_t modeOf(const fs::path& file) {
    struct stat st {};
    lstat(file.c_str(), &st);
    return st.st_mode;
}

class DeviceIdentifierOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("tilefall-id-disk-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path data(const std::string& name) {
        const fs::path d = root_ / name;
        fs::create_directories(d);
        return d;
    }
    // A first launch: one account, whose identifier the file holds.
    std::string firstLaunch(const fs::path& d) {
        const Launch first = launch(d);
        EXPECT_EQ(first.status, 0) << first.log;
        const auto made = accounts(d);
        EXPECT_EQ(made.size(), 1u) << first.log;
        const std::string id = made.empty() ? "" : made[0];
        EXPECT_EQ(slurp(d / "device-id"), id + "\n");
        EXPECT_EQ(first.log.find(id), std::string::npos) << "the identifier is as good as a password";
        return id;
    }
    fs::path root_;
};

// Each way of losing the file between two launches: the second launch finds the same account
// again (from the store's copy), keeps what it found byte for byte beside the file, and says so
// at error level, without the identifier in the log.
TEST_F(DeviceIdentifierOnDisk, ADamagedOrMissingFileIsSetAsideAndTheSamePlayerComesBack) {
    const fs::path outside = root_ / "outside-id";
    std::mt19937 random(5);
    std::string randomBytes(64, '\0');
    for (char& c : randomBytes) c = char(random());
    const struct {
        const char* name;
        std::function<void(const fs::path& file)> damage;
        bool kept;  // something is there to set aside
    } cases[] = {
        {"empty", [](const fs::path& f) { spit(f, ""); }, true},
        {"garbage", [](const fs::path& f) { spit(f, "this is no identifier!\n"); }, true},
        {"fifteen characters", [](const fs::path& f) { spit(f, "0123456789abcde"); }, true},
        {"ten megabytes", [](const fs::path& f) { spit(f, std::string(10 << 20, 'a')); }, true},
        {"random bytes", [&](const fs::path& f) { spit(f, randomBytes); }, true},
        {"a FIFO",
         [](const fs::path& f) {
             fs::remove(f);
             ASSERT_EQ(mkfifo(f.c_str(), 0644), 0);
         },
         true},
        {"a symbolic link",
         [&](const fs::path& f) {
             spit(outside, "ffffffffffffffffffffffffffffffff\n");
             chmod(outside.c_str(), 0644);
             fs::remove(f);
             fs::create_symlink(outside, f);
         },
         true},
        {"deleted", [](const fs::path& f) { fs::remove(f); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path d = data(c.name);
        const fs::path file = d / "device-id";
        const std::string id = firstLaunch(d);
        c.damage(file);
        const mode_t damagedType = fs::exists(fs::symlink_status(file)) ? modeOf(file) & S_IFMT : 0;
        const std::string damagedBytes = S_ISREG(damagedType) ? slurp(file) : "";

        const Launch second = launch(d);
        ASSERT_EQ(second.status, 0) << "the launch hung or failed\n" << second.log;
        EXPECT_EQ(accounts(d), std::vector<std::string>{id}) << second.log;
        EXPECT_EQ(slurp(file), id + "\n");
        EXPECT_EQ(modeOf(file), S_IFREG | 0600);
        EXPECT_EQ(second.log.find(id), std::string::npos) << "the identifier is never logged";
        EXPECT_NE(errorLines(second.log).find("device-id"), std::string::npos) << second.log;

        const auto aside = named(d, "device-id.damaged-");
        ASSERT_EQ(aside.size(), c.kept ? 1u : 0u) << second.log;
        if (!c.kept) continue;
        EXPECT_EQ(modeOf(aside[0]) & S_IFMT, damagedType) << "set aside as it was found";
        if (S_ISREG(damagedType)) {
            EXPECT_TRUE(slurp(aside[0]) == damagedBytes) << "set aside byte for byte";
        }
        if (S_ISLNK(damagedType)) {
            EXPECT_EQ(fs::read_symlink(aside[0]), outside);
            EXPECT_EQ(modeOf(outside) & 07777, 0644u) << "nothing outside the data folder is changed";
            EXPECT_EQ(slurp(outside), "ffffffffffffffffffffffffffffffff\n");
        }
    }
}

// Another identifier under the name (a file copied from another install): the game logs in with
// it, and the account change is an error line naming both accounts, never the identifiers.
TEST_F(DeviceIdentifierOnDisk, AChangeOfAccountIsLoggedWithBothAccounts) {
    const fs::path d = data("changed");
    const std::string id = firstLaunch(d);
    const std::string other = "0123456789abcdef0123456789abcdef";
    spit(d / "device-id", other + "\n");
    const Launch second = launch(d);
    ASSERT_EQ(second.status, 0) << second.log;
    const auto players =
        rows(d, "SELECT player_id, custom_id FROM accounts ORDER BY custom_id = '" + other + "'");
    ASSERT_EQ(players.size(), 2u) << second.log;
    const std::string before = players[0].substr(0, players[0].find(' '));
    const std::string after = players[1].substr(0, players[1].find(' '));
    const std::string errors = errorLines(second.log);
    EXPECT_EQ(linesWith(errors, "account changed from " + before + " to " + after), 1) << second.log;
    EXPECT_EQ(second.log.find(id), std::string::npos);
    EXPECT_EQ(second.log.find(other), std::string::npos);
}

// No identifier can be kept: each launch plays offline, says so once, and makes no account and
// sends no statistic, however often it is launched.
TEST_F(DeviceIdentifierOnDisk, AnIdentifierThatCannotBeKeptKeepsTheLeaderboardOffline) {
    struct Case {
        const char* name;
        std::function<bool(const fs::path& d)> prepare;  // false: cannot be set up here
    };
    const Case cases[] = {
        {"a folder in its place", [](const fs::path& d) { return fs::create_directory(d / "device-id"); }},
        {"a read-only data folder",
         [](const fs::path& d) {
             // Root writes through any mode bits: a file system mounted read-only refuses even root.
             return std::system(
                        ("mount -t tmpfs -o size=1m,ro tmpfs '" + d.string() + "' 2>/dev/null").c_str()) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path d = data(c.name);
        if (!c.prepare(d)) {
            ADD_FAILURE() << "cannot set up " << c.name << " here (mounting needs root)";
            continue;
        }
        for (int run = 0; run < 2; ++run) {
            const Launch l = launch(d);
            EXPECT_EQ(l.status, 0) << l.log;
            EXPECT_EQ(linesWith(errorLines(l.log), "leaderboard stays offline"), 1) << l.log;
        }
        EXPECT_EQ(accounts(d).size(), 0u);
        EXPECT_EQ(rows(d, "SELECT player_id FROM statistics").size(), 0u) << "nothing sent";
        if (std::string(c.name).find("read-only") != std::string::npos)
            std::system(("umount '" + d.string() + "'").c_str());
    }
}

// A first launch killed at each step of making the identifier and logging in: the next launch
// plays as the same, single player, and no temporary file of the killed launch is left.
TEST_F(DeviceIdentifierOnDisk, AFirstLaunchKilledAtAnyStepLeavesOnePlayer) {
    const struct {
        const char* name;
        const char* appears;  // killed the moment this file appears in the data folder
    } steps[] = {
        {"at once", nullptr},
        {"as the store is made", "prefs.sqlite"},
        {"as the identifier is in place", "device-id"},
        {"as the service's file is made", "backend.sqlite"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const fs::path d = data(step.name);
        const pid_t child = startMainMenu(d, root_ / "killed.log");
        for (int i = 0; step.appears && i < 600000 && !fs::exists(d / step.appears); ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        const Launch next = launch(d);
        ASSERT_EQ(next.status, 0) << next.log;
        const auto made = accounts(d);
        ASSERT_EQ(made.size(), 1u) << next.log;
        EXPECT_EQ(slurp(d / "device-id"), made[0] + "\n");
        EXPECT_TRUE(named(d, "device-id.").empty())
            << "no temporary or damaged file: " << named(d, "device-id.")[0];
        EXPECT_EQ(linesWith(errorLines(next.log), "device-id"), 0) << "nothing was damaged\n" << next.log;
        EXPECT_EQ(linesWith(errorLines(next.log), "account changed"), 0) << next.log;
    }
}

}  // namespace
