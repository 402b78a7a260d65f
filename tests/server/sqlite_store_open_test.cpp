// Opening the SQLite engine on files it cannot use: every refused open lets go of all it took, so
// a caller that tries again and again (the game's offline leaderboard tries on every request)
// never piles up descriptors or memory.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "service_test_support.h"

namespace tf::server::testing {
namespace {

int openDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& b : bytes) b = char(random());
    return bytes;
}

void runSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

struct UnusableFile {
    const char* name;
    std::function<void(const std::string& path)> make;
};

const UnusableFile kUnusableFiles[] = {
    {"random bytes", [](const std::string& p) { writeBytes(p, randomBytes(8192, 3)); }},
    {"a text file", [](const std::string& p) { writeBytes(p, std::string(600, 'x') + "\n"); }},
    // A sound database whose accounts table lacks a column the engine reads.
    {"a database of another layout",
     [](const std::string& p) {
         runSql(p,
                "CREATE TABLE accounts (player_id TEXT PRIMARY KEY, custom_id TEXT); "
                "INSERT INTO accounts VALUES ('p', 'c')");
     }},
};

void PrintTo(const UnusableFile& f, std::ostream* os) { *os << f.name; }

class SqliteStoreOpen : public ::testing::TestWithParam<UnusableFile> {};

TEST_P(SqliteStoreOpen, ARefusedOpenKeepsNoDescriptorOpen) {
    TempDir dir;
    const std::string path = dir.file("store.sqlite");
    GetParam().make(path);

    // Warm up once: the first open may load what the library keeps for good (its VFS, the
    // allocator's arenas); only what each further failure keeps counts.
    EXPECT_ANY_THROW(openStorage("sqlite:" + path));
    const int before = openDescriptors();
    for (int i = 0; i < 50; ++i) EXPECT_ANY_THROW(openStorage("sqlite:" + path));
    EXPECT_EQ(openDescriptors(), before) << "each refused open left its file open";
}

INSTANTIATE_TEST_SUITE_P(Files, SqliteStoreOpen, ::testing::ValuesIn(kUnusableFiles), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

}  // namespace
}  // namespace tf::server::testing
