// The SQLite engine keeps every board's order in memory beside its file. These cases check that
// the order in memory is always the file's, through a real tilefall-server: after a restart
// (rebuilt from the file), while writers and readers run side by side, and with a second process
// that would write the file behind the first one's back.
#include <signal.h>

#include <algorithm>
#include <limits>
#include <thread>

#include "server_process.h"

namespace tf::server::testing {
namespace {

const std::string kBoard = "/v1/leaderboard/around?statistic=Velvet-Lark&max=";
// Every client here is 127.0.0.1, and the concurrent case sends hundreds of requests a ticket.
const std::vector<std::string> kNoLimits = {"--rate-limit-address", "0", "--rate-limit-ticket", "0"};

struct Player {
    std::string id, ticket;
};

Player logIn(httplib::Client& c, int who) {
    char customId[40];
    std::snprintf(customId, sizeof customId, "device-ranks-%010d", who);
    Reply r = toReply(c.Post("/v1/login",
                             std::string(R"({"custom_id": ")") + customId + R"(", "create_account": true})",
                             "application/json"));
    EXPECT_EQ(r.status, 200) << r.raw;
    if (r.status != 200) return {};
    return {r.body["player_id"], r.body["session_ticket"]};
}

int submit(httplib::Client& c, const Player& p, long value) {
    return toReply(
               c.Post("/v1/statistics", {{"Authorization", "Bearer " + p.ticket}},
                      R"({"statistics": [{"name": "Velvet-Lark", "value": )" + std::to_string(value) + "}]}",
                      "application/json"))
        .status;
}

Reply board(httplib::Client& c, const Player& p, int max) {
    return toReply(c.Get(kBoard + std::to_string(max), {{"Authorization", "Bearer " + p.ticket}}));
}

// The player ids from the top of the board down, as a window that holds the whole board says.
std::vector<std::string> wholeBoard(httplib::Client& c, const Player& p) {
    Reply r = board(c, p, 100);
    EXPECT_EQ(r.status, 200) << r.raw;
    std::vector<std::string> ids;
    for (const auto& e : r.body["entries"]) {
        EXPECT_EQ(e["position"], ids.size()) << r.raw;
        ids.push_back(e["player_id"]);
    }
    return ids;
}

TEST(SqliteBoardRanks, ARestartedServerRanksEveryPlayerAsBefore) {
    TempDir dir;
    const std::string store = "sqlite:" + dir.file("board.sqlite");
    std::vector<Player> players;
    std::vector<std::string> before;
    {
        ServerProcess server(kNoLimits, store);
        ASSERT_GT(server.port(), 0) << server.firstLine();
        auto c = server.client();
        for (int i = 0; i < 12; ++i) players.push_back(logIn(*c, i));
        // Ties (reached first ranks first), raises past others, and a lower value that changes
        // nothing.
        const long values[] = {50, 70, 50, 90, 10, 70, 50, 30, 90, 20, 60, 40};
        for (int i = 0; i < 12; ++i) ASSERT_EQ(submit(*c, players[i], values[i]), 200);
        ASSERT_EQ(submit(*c, players[4], 80), 200);
        ASSERT_EQ(submit(*c, players[2], 70), 200);
        ASSERT_EQ(submit(*c, players[3], 5), 200);
        before = wholeBoard(*c, players[0]);
        ASSERT_EQ(before.size(), 12u);
        const std::vector<std::string> top = {players[3].id, players[8].id, players[4].id,
                                              players[1].id, players[5].id, players[2].id};
        EXPECT_TRUE(std::equal(top.begin(), top.end(), before.begin()));
        c.reset();
        ASSERT_EQ(server.child().stop(SIGTERM), 0);
    }
    ServerProcess again(kNoLimits, store);
    ASSERT_GT(again.port(), 0) << again.firstLine();
    auto c = again.client();
    EXPECT_EQ(wholeBoard(*c, players[0]), before);
    // Each player's own window, centred on them, numbers them where the whole board does.
    for (std::size_t i = 0; i < players.size(); ++i) {
        Reply r = board(*c, players[i], 3);
        ASSERT_EQ(r.status, 200) << r.raw;
        const auto at = std::find(before.begin(), before.end(), players[i].id) - before.begin();
        bool found = false;
        for (const auto& e : r.body["entries"])
            if (e["player_id"] == players[i].id) {
                EXPECT_EQ(e["position"], at) << i;
                found = true;
            }
        EXPECT_TRUE(found) << r.raw;
    }
    // A raise after the restart moves the player in the rebuilt order.
    ASSERT_EQ(submit(*c, players[11], 95), 200);
    EXPECT_EQ(wholeBoard(*c, players[0]).front(), players[11].id);
}

// Every window below holds the whole board, so whatever the writers are doing, its positions
// must run 0, 1, 2...: a rank from another moment than the rows would show as a gap or a
// repeat.
TEST(SqliteBoardRanks, ReadsBesideWritesAlwaysNumberTheBoardFromTheTop) {
    ServerProcess server(kNoLimits);
    ASSERT_GT(server.port(), 0) << server.firstLine();
    std::vector<Player> players;
    {
        auto c = server.client();
        for (int i = 0; i < 8; ++i) players.push_back(logIn(*c, i));
        for (int i = 0; i < 8; ++i) ASSERT_EQ(submit(*c, players[i], 100), 200);
    }
    std::atomic<int> badWindows{0}, failures{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < 4; ++w)
        threads.emplace_back([&, w] {
            auto c = server.client();
            for (long v = 101; v <= 400; ++v)
                if (submit(*c, players[static_cast<size_t>((w * 2 + v) % 8)], v) != 200) ++failures;
        });
    for (int r = 0; r < 4; ++r)
        threads.emplace_back([&, r] {
            auto c = server.client();
            for (int i = 0; i < 300; ++i) {
                Reply b = board(*c, players[static_cast<size_t>(r)], 100);
                if (b.status != 200 || b.body["entries"].size() != 8) {
                    ++failures;
                    continue;
                }
                long last = std::numeric_limits<long>::max();
                for (std::size_t k = 0; k < 8; ++k) {
                    const auto& e = b.body["entries"][k];
                    if (e["position"] != k || e["value"].get<long>() > last) ++badWindows;
                    last = e["value"].get<long>();
                }
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(badWindows, 0);
}

// The order in memory is this process's: a second server on the same file would write it
// behind the first one's back, so it is refused and the first goes on.
TEST(SqliteBoardRanks, ASecondServerOnTheSameFileIsRefused) {
    TempDir dir;
    const std::string store = "sqlite:" + dir.file("board.sqlite");
    ServerProcess first({}, store);
    ASSERT_GT(first.port(), 0) << first.firstLine();
    Child second({TILEFALL_SERVER_BINARY, "--listen", "127.0.0.1:0", "--store", store});
    EXPECT_EQ(second.stop(0, 10), 1);
    EXPECT_EQ(second.output(), "") << "it never listened";
    auto c = first.client();
    EXPECT_EQ(toReply(c->Get("/v1/health")).status, 200);

    c.reset();
    ASSERT_EQ(first.child().stop(SIGTERM), 0);
    ServerProcess after({}, store);
    EXPECT_GT(after.port(), 0) << "the file is free once the first has gone: " << after.firstLine();
}

}  // namespace
}  // namespace tf::server::testing
