// A Redis that refuses writes (out of memory under noeviction, or a primary turned into a
// replica) under a real tilefall-server: every refused write is a 503, every answer that is given
// belongs to the request it answers, and once Redis takes writes again every player is who they
// were, on the board where they were.
#include <functional>

#include "server_process.h"

namespace tf::server::testing {
namespace {

const std::string kStat = "Velvet-Lark";

struct WriteRefusal {
    const char* name;
    std::function<void(RedisServer&)> refuse, restore;
    int health;  // what /v1/health answers meanwhile: is the node still the primary?
};

void PrintTo(const WriteRefusal& w, std::ostream* os) { *os << w.name; }

class RedisRefusingWrites : public ::testing::TestWithParam<WriteRefusal> {};

struct Known {
    std::string customId, playerId, ticket;
    int value = 0;
};

std::string loginBody(const std::string& customId) {
    return json{{"custom_id", customId}, {"create_account", true}, {"include_profile", true}}.dump();
}

TEST_P(RedisRefusingWrites, NoAnswerEverBelongsToAnotherRequest) {
    RedisServer redis;
    ServerProcess server({"--rate-limit-address", "0", "--rate-limit-ticket", "0"}, redis.address());
    ASSERT_GT(server.port(), 0) << server.firstLine();

    constexpr int kPlayers = 24, kClients = 4;
    std::vector<Known> players(kPlayers);
    {
        auto http = server.client();
        for (int i = 0; i < kPlayers; ++i) {
            Known& p = players[i];
            p.customId = customId(1000 + i);
            Reply in = toReply(http->Post("/v1/login", loginBody(p.customId), "application/json"));
            ASSERT_EQ(in.status, 200) << in.raw;
            p.playerId = in.body["player_id"];
            p.ticket = in.body["session_ticket"];
            p.value = 100 + i;
            httplib::Headers auth{{"Authorization", "Bearer " + p.ticket}};
            json stat{{"statistics", {{{"name", kStat}, {"value", p.value}}}}};
            ASSERT_EQ(toReply(http->Post("/v1/statistics", auth, stat.dump(), "application/json")).status,
                      200);
            ASSERT_EQ(toReply(http->Post("/v1/display-name", auth,
                                         R"({"display_name": "Player )" + std::to_string(i) + R"("})",
                                         "application/json"))
                          .status,
                      200);
        }
    }

    GetParam().refuse(redis);

    // Clients side by side, each going through its own players with every kind of request, so the
    // server's pooled connections pass from one request to another between refusals.
    std::mutex failuresMutex;
    std::vector<std::string> failures;
    auto fault = [&](const std::string& what) {
        std::lock_guard lock(failuresMutex);
        failures.push_back(what);
    };
    std::vector<std::thread> clients;
    for (int t = 0; t < kClients; ++t)
        clients.emplace_back([&, t] {
            auto http = server.client();
            for (int i = t; i < kPlayers; i += kClients) {
                const Known& p = players[i];
                httplib::Headers auth{{"Authorization", "Bearer " + p.ticket}};
                Reply in = toReply(http->Post("/v1/login", loginBody(p.customId), "application/json"));
                if (in.status != 503) fault("log-in of " + p.customId + ": " + in.raw);
                Reply fresh =
                    toReply(http->Post("/v1/login", loginBody(customId(5000 + i)), "application/json"));
                if (fresh.status != 503) fault("new account: " + fresh.raw);
                Reply health = toReply(http->Get("/v1/health"));
                if (health.status != GetParam().health) fault("health: " + health.raw);
                Reply name = toReply(http->Post("/v1/display-name", auth,
                                                R"({"display_name": "Someone Else"})", "application/json"));
                if (name.status != 503) fault("name of " + p.customId + ": " + name.raw);
                json higher{{"statistics", {{{"name", kStat}, {"value", p.value + 1000}}}}};
                Reply stat = toReply(http->Post("/v1/statistics", auth, higher.dump(), "application/json"));
                if (stat.status != 503) fault("statistic of " + p.customId + ": " + stat.raw);
                Reply board =
                    toReply(http->Get("/v1/leaderboard/around?statistic=" + kStat + "&max=1", auth));
                if (board.status != 200 || board.body["entries"].size() != 1 ||
                    board.body["entries"][0]["player_id"] != p.playerId)
                    fault("board of " + p.customId + ": " + board.raw);
            }
        });
    for (auto& c : clients) c.join();
    for (const auto& f : failures) ADD_FAILURE() << "while writes were refused: " << f;

    GetParam().restore(redis);

    auto http = server.client();
    for (int i = 0; i < kPlayers; ++i) {
        const Known& p = players[i];
        Reply in = toReply(http->Post("/v1/login", loginBody(p.customId), "application/json"));
        ASSERT_EQ(in.status, 200) << in.raw;
        EXPECT_EQ(in.body["player_id"], p.playerId) << in.raw;
        EXPECT_EQ(in.body["profile"]["display_name"], "Player " + std::to_string(i)) << in.raw;
        for (const std::string& ticket : {p.ticket, in.body.value("session_ticket", "")}) {
            Reply board = toReply(http->Get("/v1/leaderboard/around?statistic=" + kStat + "&max=1",
                                            httplib::Headers{{"Authorization", "Bearer " + ticket}}));
            ASSERT_EQ(board.status, 200) << board.raw;
            ASSERT_EQ(board.body["entries"].size(), 1u) << board.raw;
            EXPECT_EQ(board.body["entries"][0], json({{"position", kPlayers - 1 - i},
                                                      {"display_name", "Player " + std::to_string(i)},
                                                      {"player_id", p.playerId},
                                                      {"value", p.value}}));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RedisRefusingWrites,
    ::testing::Values(
        // Below what the data already takes (a fresh Redis holds about 0.9 MB, so a filler goes
        // first): every write that may grow memory is refused.
        WriteRefusal{"OutOfMemory",
                     [](RedisServer& r) {
                         r.command("SET filler " + std::string(300000, 'x'));
                         r.command("CONFIG SET maxmemory-policy noeviction");
                         r.command("CONFIG SET maxmemory 1mb");
                         ASSERT_EQ(r.reply("SET probe 1"), "") << "the store still takes writes";
                     },
                     [](RedisServer& r) { r.command("CONFIG SET maxmemory 0"); }, 200},
        // A replica of a primary that is not there keeps its data and refuses every write.
        WriteRefusal{"MadeAReplica",
                     [](RedisServer& r) {
                         r.command("REPLICAOF 127.0.0.1 " + std::to_string(freeLoopbackPort()));
                         ASSERT_EQ(r.reply("SET probe 1"), "") << "the store still takes writes";
                     },
                     [](RedisServer& r) { r.command("REPLICAOF NO ONE"); }, 503}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tf::server::testing
