// A damaged offline leaderboard file (backend.sqlite in the data folder) on the next launch: it
// is kept aside byte for byte, a fresh board starts, the log says so at error level, and the
// player logs in again with the same device identifier and their best value. Each case damages
// a real file that a real first launch wrote.
#include <sqlite3.h>

#include <fstream>
#include <iterator>

#include "support/leaderboard_test_support.h"

namespace tf::test {
namespace {

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void writeAll(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs `sql` on the file with a connection of the test's own; the first column of the first row.
std::string queryOne(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* q = nullptr;
    std::string out = "(failed)";
    if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        out = text ? text : "";
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    return out;
}

// The last byte of the page at the root of `index`: a leaf's cells fill a page from its end, so
// this is the tail of the first entry's key.
void flipLastByteOfRootPage(const std::filesystem::path& file, const std::string& index) {
    const int page = std::stoi(
        queryOne(file, ("SELECT rootpage FROM sqlite_master WHERE name = '" + index + "'").c_str()));
    const int pageSize = std::stoi(queryOne(file, "PRAGMA page_size"));
    std::string bytes = readAll(file);
    bytes.at(static_cast<std::size_t>(page) * pageSize - 1) ^= 0x01;
    writeAll(file, bytes);
}

struct Damage {
    const char* name;
    std::function<void(const std::filesystem::path& file, const std::string& deviceId)> apply;
    // The damaged file still opens and answers queries: SQLite alone would serve from it.
    bool passesTheOpen;
};

const Damage kDamages[] = {
    // An empty file is a fresh one unless a journal beside it holds what the file lost.
    {"emptied beside its journal",
     [](const auto& f, const auto&) {
         writeAll(f.string() + "-wal", readAll(f));
         writeAll(f, "");
     },
     false},
    {"emptied beside a rollback journal",
     [](const auto& f, const auto&) {
         writeAll(f.string() + "-journal", readAll(f));
         writeAll(f, "");
     },
     false},
    {"cut inside its header", [](const auto& f, const auto&) { writeAll(f, readAll(f).substr(0, 60)); },
     false},
    {"cut in half",
     [](const auto& f, const auto&) { writeAll(f, readAll(f).substr(0, readAll(f).size() / 2)); }, false},
    {"overwritten with text",
     [](const auto& f, const auto&) { writeAll(f, std::string(readAll(f).size(), 'x')); }, false},
    // One flipped bit in the device identifier as the accounts table keeps it: the log-in would
    // find no account and quietly make a second one.
    {"a bit flipped in the player's identifier",
     [](const auto& f, const std::string& id) {
         std::string bytes = readAll(f);
         const auto at = bytes.find(id);
         ASSERT_NE(at, std::string::npos);
         bytes[at + id.size() - 1] ^= 0x01;
         writeAll(f, bytes);
     },
     true},
    {"a bit flipped in the board's order",
     [](const auto& f, const auto&) { flipLastByteOfRootPage(f, "statistics_by_rank"); }, true},
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedBoard : public LeaderboardTest, public ::testing::WithParamInterface<Damage> {
protected:
    std::filesystem::path boardFile() const { return data_ / "backend.sqlite"; }
    std::vector<std::filesystem::path> keptAside() const {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::directory_iterator(data_)) {
            const std::string name = e.path().filename().string();
            // Its journal and shared-memory files go along under the same name; the file is one.
            const bool companion =
                name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
            if (name.rfind("backend.sqlite.damaged-", 0) == 0 && !companion) out.push_back(e.path());
        }
        return out;
    }
    std::string playerOf(const std::string& customId) const {
        return queryOne(boardFile(),
                        ("SELECT player_id FROM accounts WHERE custom_id = '" + customId + "'").c_str());
    }
};

TEST_P(DamagedBoard, IsKeptAsFoundAndTheSamePlayerLogsInToAFreshOne) {
    // A first launch: the log-in makes the account, and the best value goes out after 3 s.
    open("", [&] { store().setInt(keys::EnYuksekSkor, 1234); });
    runner_->stepSeconds(3.1);
    ASSERT_EQ(sent_->count("/v1/statistics"), 1);
    const std::string id = deviceId();
    const std::string firstPlayer = manager().loggedInPlayfabId;
    ASSERT_FALSE(firstPlayer.empty());
    runner_.reset();
    // Folded into the file itself, as any later open leaves it.
    ASSERT_EQ(queryOne(boardFile(), "PRAGMA wal_checkpoint(TRUNCATE)"), "0");
    ASSERT_FALSE(std::filesystem::exists(data_ / "backend.sqlite-wal"));

    GetParam().apply(boardFile(), id);
    const std::string damaged = readAll(boardFile());
    if (GetParam().passesTheOpen) {
        EXPECT_NE(queryOne(boardFile(), "SELECT count(*) FROM accounts"), "(failed)");
        EXPECT_NE(queryOne(boardFile(), "PRAGMA integrity_check"), "ok");
    }

    open("", [&] { store().setInt(keys::EnYuksekSkor, 1234); });
    EXPECT_EQ(log_.count(LogLevel::Error, "is damaged"), 1);
    const auto aside = keptAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readAll(aside[0]), damaged) << "kept exactly as found";
    EXPECT_EQ(deviceId(), id);
    ASSERT_EQ(sent_->count("/v1/login"), 1);
    EXPECT_EQ(nlohmann::json::parse(sent_->sent[0].body)["custom_id"], id);
    EXPECT_FALSE(shown("Error Popup"));
    EXPECT_FALSE(manager().loggedInPlayfabId.empty());
    ASSERT_TRUE(shown("Name Panel")) << "the fresh board has no name for the player";
    typeName("Name Panel", "Zoë");
    tap("Name Panel/Submit");

    // The player's name and best value are on the fresh board, in their own row.
    tap("Leaderboard Button");
    const auto list = rows();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(labels(*list[0])[1]->text, "Zoë");
    EXPECT_EQ(labels(*list[0])[2]->text, "1,234");
    EXPECT_EQ(labels(*list[0])[0]->color.g, 1.f) << "cyan: the player's own row";
    const std::string secondPlayer = manager().loggedInPlayfabId;
    runner_.reset();
    EXPECT_EQ(playerOf(id), secondPlayer);

    // The fresh board is sound: the next launch keeps it and the same account.
    open();
    EXPECT_EQ(log_.count(LogLevel::Error, "is damaged"), 1);
    EXPECT_EQ(keptAside().size(), 1u);
    EXPECT_EQ(manager().loggedInPlayfabId, secondPlayer);
}

// A launch killed after SQLite made the file and before it wrote the schema leaves an empty file
// and no journal: the next launch starts its board in that file, with nothing set aside or logged.
TEST_F(DamagedBoard, AnEmptyFileWithNoJournalIsAFreshBoard) {
    std::filesystem::create_directories(data_);
    writeAll(boardFile(), "");
    // Journals that hold nothing are what a kill a moment later leaves: no more than the file.
    writeAll(data_ / "backend.sqlite-journal", "");

    open("", [&] { store().setInt(keys::EnYuksekSkor, 1234); });
    runner_->stepSeconds(3.1);
    EXPECT_EQ(log_.count(LogLevel::Error, "is damaged"), 0);
    EXPECT_TRUE(keptAside().empty());
    ASSERT_EQ(sent_->count("/v1/login"), 1);
    EXPECT_FALSE(shown("Error Popup"));
    const std::string player = manager().loggedInPlayfabId;
    ASSERT_FALSE(player.empty());
    ASSERT_TRUE(shown("Name Panel"));
    EXPECT_EQ(sent_->count("/v1/statistics"), 1);
    runner_.reset();
    EXPECT_EQ(playerOf(deviceId()), player) << "the account is in the file itself";
    EXPECT_GE(std::filesystem::file_size(boardFile()), 100u);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedBoard, ::testing::ValuesIn(kDamages), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

}  // namespace
}  // namespace tf::test
