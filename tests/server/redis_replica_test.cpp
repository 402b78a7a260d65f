// Around reads under a real tilefall-server with `--redis-replica`: the replica answers only while
// it is linked to the primary and current; in every other state the primary answers, so a board
// never shows less than the primary holds for longer than the service takes to notice.
#include <functional>

#include "server_process.h"
#include "tcp_relay.h"

namespace tf::server::testing {
namespace {

const std::string kStat = "Velvet-Lark";

// Scripts the node has run: every around read is one.
long scriptCalls(RedisServer& r) {
    long calls = 0;
    std::string stats = r.info("commandstats");
    for (const std::string name : {"cmdstat_evalsha:calls=", "cmdstat_eval:calls="})
        if (auto at = stats.find(name); at != std::string::npos)
            calls += std::stol(stats.substr(at + name.size()));
    return calls;
}

struct ReplicaState {
    const char* name;
    bool linkedAtStart;                      // else it follows a primary that is not there
    std::function<void(RedisServer&)> then;  // what happens to it once the service runs
    bool answersReads;
    bool primaryAtOnce;       // the very next read comes from the primary
    bool linkStalls = false;  // linked through a relay that stops forwarding once the service runs
};

void PrintTo(const ReplicaState& s, std::ostream* os) { *os << s.name; }

class AroundReadsWithAReplica : public ::testing::TestWithParam<ReplicaState> {};

TEST_P(AroundReadsWithAReplica, TheBoardShowsWhatThePrimaryHolds) {
    const ReplicaState& state = GetParam();
    RedisServer primary({"--repl-diskless-sync-delay", "0"});
    std::unique_ptr<TcpRelay> relay;
    if (state.linkStalls) relay = std::make_unique<TcpRelay>(primary.port());
    const int followed = !state.linkedAtStart ? freeLoopbackPort() : relay ? relay->port() : primary.port();
    RedisServer replica({"--replicaof", "127.0.0.1", std::to_string(followed)});
    if (state.linkedAtStart) {
        ASSERT_TRUE(replica.waitReplicaLinked());
    }
    ServerProcess server({"--rate-limit-address", "0", "--rate-limit-ticket", "0", "--redis-replica",
                          "127.0.0.1:" + std::to_string(replica.port())},
                         primary.address());
    ASSERT_GT(server.port(), 0) << server.firstLine();
    auto http = server.client();
    Reply in =
        toReply(http->Post("/v1/login", R"({"custom_id": "device-0000000000-repl", "create_account": true})",
                           "application/json"));
    ASSERT_EQ(in.status, 200) << in.raw;
    httplib::Headers auth{{"Authorization", "Bearer " + in.body["session_ticket"].get<std::string>()}};
    auto send = [&](int value) {
        json body{{"statistics", {{{"name", kStat}, {"value", value}}}}};
        return toReply(http->Post("/v1/statistics", auth, body.dump(), "application/json")).status;
    };
    auto shown = [&]() -> int {
        Reply board = toReply(http->Get("/v1/leaderboard/around?statistic=" + kStat, auth));
        EXPECT_EQ(board.status, 200) << board.raw;
        return board.body.is_object() && board.body["entries"].size() == 1
                   ? board.body["entries"][0]["value"].get<int>()
                   : -1;
    };
    // A replica catches up within moments, and the service looks at it twice a second: wait for
    // the value written last, then see which node answered.
    auto waitShown = [&](int value) {
        for (int i = 0; i < 500 && shown() != value; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return shown();
    };

    ASSERT_EQ(send(7), 200);
    const bool changes = state.then || relay;
    if (changes) {
        if (state.then) state.then(replica);
        if (relay) relay->freeze();
        ASSERT_EQ(send(8), 200);
    }
    const int last = changes ? 8 : 7;
    if (state.primaryAtOnce) {
        EXPECT_EQ(shown(), last) << "the replica answered";
    } else {
        ASSERT_EQ(waitShown(last), last);
    }

    const long before = scriptCalls(replica);  // 0 for one that is gone
    if (state.answersReads) {
        // A linked replica may be a few milliseconds behind the write above, which the service
        // allows: once it holds every write, each read it answers must show the last.
        auto offset = [](RedisServer& r, const std::string& field) {
            const std::string info = r.info("replication");
            const auto at = info.find(field + ":");
            return at == std::string::npos ? -1L : std::stol(info.substr(at + field.size() + 1));
        };
        const long written = offset(primary, "master_repl_offset");
        for (int i = 0; i < 500 && offset(replica, "slave_repl_offset") < written; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_GE(offset(replica, "slave_repl_offset"), written) << "the replica never caught up";
        // Fit from the service's next look at it, if not from its start.
        bool answered = false;
        for (int i = 0; i < 500 && !answered; ++i) {
            ASSERT_EQ(shown(), last);
            answered = scriptCalls(replica) > before;
            if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(answered) << "the replica never answered a read";
    } else {
        for (int i = 0; i < 20; ++i) ASSERT_EQ(shown(), last);
        EXPECT_EQ(scriptCalls(replica), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, AroundReadsWithAReplica,
    ::testing::Values(ReplicaState{"Linked", true, nullptr, true, false},
                      // Its address was given, but nothing was ever there to copy from.
                      ReplicaState{"NeverSynced", false, nullptr, false, true},
                      // Cut off from its primary while the service runs: it keeps an old copy.
                      ReplicaState{"CutOff", true,
                                   [](RedisServer& r) {
                                       r.command("REPLICAOF 127.0.0.1 " + std::to_string(freeLoopbackPort()));
                                   },
                                   false, false},
                      // Gone: the read it fails goes to the primary at once.
                      ReplicaState{"Killed", true, [](RedisServer& r) { r.kill(); }, false, true},
                      // Still linked as far as it knows, but nothing reaches it: it keeps
                      // answering with an old copy while its primary sees the lag grow.
                      ReplicaState{"LinkedButLagging", true, nullptr, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tf::server::testing
