// A real tilefall-server on a `redis-sentinel://` store: an update is answered 200 only once a
// replica holds it, 503 when none confirms it in time, and the service follows the primary
// when a sentinel moves it.
#include "score_store.h"
#include "server_process.h"

namespace tf::server::testing {
namespace {

const std::string kStat = "Velvet-Lark";

// One redis-sentinel watching `primary` as "tilefall"; with a quorum of one it alone decides.
class Sentinel {
public:
    explicit Sentinel(int primaryPort) {
        port_ = freeLoopbackPort();
        const std::string conf = dir_.file("sentinel.conf");
        std::ofstream(conf) << "port " << port_ << "\nbind 127.0.0.1\ndir " << dir_.file("") << "\n"
                            << "sentinel monitor tilefall 127.0.0.1 " << primaryPort << " 1\n"
                            << "sentinel down-after-milliseconds tilefall 1000\n"
                            << "sentinel failover-timeout tilefall 5000\n";
        child_ = std::make_unique<Child>(std::vector<std::string>{"redis-sentinel", conf});
    }
    ~Sentinel() { child_->stop(SIGTERM, 5); }
    int port() const { return port_; }
    // The primary's port as the sentinel knows it, 0 while it does not answer.
    int primaryPort() {
        redisContext* c = redisConnect("127.0.0.1", port_);
        int port = 0;
        if (c && !c->err) {
            auto* r = static_cast<redisReply*>(redisCommand(c, "SENTINEL get-master-addr-by-name tilefall"));
            if (r && r->type == REDIS_REPLY_ARRAY && r->elements == 2) port = std::atoi(r->element[1]->str);
            if (r) freeReplyObject(r);
        }
        if (c) redisFree(c);
        return port;
    }
    bool knowsReplicas(int n) {
        redisContext* c = redisConnect("127.0.0.1", port_);
        bool known = false;
        if (c && !c->err) {
            auto* r = static_cast<redisReply*>(redisCommand(c, "SENTINEL replicas tilefall"));
            known = r && r->type == REDIS_REPLY_ARRAY && static_cast<int>(r->elements) == n;
            if (r) freeReplyObject(r);
        }
        if (c) redisFree(c);
        return known;
    }
    // A status or error reply, "" for any other.
    std::string reply(const std::string& cmd) {
        std::string out;
        redisContext* c = redisConnect("127.0.0.1", port_);
        if (c && !c->err) {
            auto* r = static_cast<redisReply*>(redisCommand(c, cmd.c_str()));
            if (r && (r->type == REDIS_REPLY_STATUS || r->type == REDIS_REPLY_ERROR))
                out.assign(r->str, r->len);
            if (r) freeReplyObject(r);
        }
        if (c) redisFree(c);
        return out;
    }

private:
    TempDir dir_;  // the sentinel rewrites its configuration here
    int port_ = 0;
    std::unique_ptr<Child> child_;
};

template <class Condition>
bool within(double seconds, Condition done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(RedisSentinelStore, AnUpdateIsAcknowledgedOnlyOnceAReplicaHoldsItAndFollowsTheNewPrimary) {
    RedisServer primary({"--repl-diskless-sync-delay", "0"});
    RedisServer replica(
        {"--replicaof", "127.0.0.1", std::to_string(primary.port()), "--repl-diskless-sync-delay", "0"});
    ASSERT_TRUE(replica.waitReplicaLinked());
    Sentinel sentinel(primary.port());
    ASSERT_TRUE(
        within(20, [&] { return sentinel.primaryPort() == primary.port() && sentinel.knowsReplicas(1); }));

    ServerProcess server({"--rate-limit-address", "0", "--rate-limit-ticket", "0"},
                         "redis-sentinel://127.0.0.1:" + std::to_string(freeLoopbackPort()) + ",127.0.0.1:" +
                             std::to_string(sentinel.port()) + "/tilefall");  // the first one is not there
    ASSERT_GT(server.port(), 0) << server.firstLine();
    auto http = server.client();
    Reply in =
        toReply(http->Post("/v1/login", R"({"custom_id": "device-0000000000-sent", "create_account": true})",
                           "application/json"));
    ASSERT_EQ(in.status, 200) << in.raw;
    const std::string player = in.body["player_id"];
    httplib::Headers auth{{"Authorization", "Bearer " + in.body["session_ticket"].get<std::string>()}};
    auto send = [&](int value) {
        json body{{"statistics", {{{"name", kStat}, {"value", value}}}}};
        return toReply(http->Post("/v1/statistics", auth, body.dump(), "application/json"));
    };
    // The value in the player's member, "<15 digits>:<player id>:<value>:<name>"; "" if absent.
    auto held = [&](RedisServer& node) -> std::string {
        std::string member = node.reply("HGET lbm:{" + kStat + "} " + player);
        const size_t from = 16 + player.size() + 1;
        if (member.size() < from) return "";
        return member.substr(from, member.find(':', from) - from);
    };

    // Acknowledged means held by a replica: it is there the moment the answer is.
    ASSERT_EQ(send(5).status, 200);
    EXPECT_EQ(held(replica), "5");

    // A replica that does not answer cannot confirm: the update is refused, however it went.
    ASSERT_TRUE(replica.pause());
    Reply refused = send(6);
    EXPECT_EQ(refused.status, 503) << refused.raw;
    replica.resume();
    ASSERT_TRUE(within(20, [&] { return send(7).status == 200; }));
    EXPECT_EQ(held(replica), "7");

    // The sentinel moves the primary to the replica; the service follows without a restart.
    // (Once the sentinel sees the replica answer again since its pause.)
    ASSERT_TRUE(within(30, [&] { return sentinel.reply("SENTINEL FAILOVER tilefall") == "OK"; }));
    ASSERT_TRUE(within(30, [&] { return sentinel.primaryPort() == replica.port(); }));
    ASSERT_TRUE(within(30, [&] { return send(8).status == 200; }));
    EXPECT_EQ(held(replica), "8");  // the new primary
    EXPECT_EQ(held(primary), "8");  // now its replica, which confirmed it
    EXPECT_EQ(toReply(http->Get("/v1/health")).status, 200);
    Reply board = toReply(http->Get("/v1/leaderboard/around?statistic=" + kStat, auth));
    ASSERT_EQ(board.status, 200) << board.raw;
    ASSERT_EQ(board.body["entries"].size(), 1u) << board.raw;
    EXPECT_EQ(board.body["entries"][0]["value"], 8);
}

// Song scores behind Sentinel: a score is taken (202) only once a replica holds it, a verifier on
// the same address decides it, and both the service and the verifier follow the primary when a
// sentinel moves it, the board whole.
TEST(RedisSentinelStore, SongScoresAreKeptByAReplicaAndFollowTheNewPrimary) {
    RedisServer primary({"--repl-diskless-sync-delay", "0"});
    RedisServer replica(
        {"--replicaof", "127.0.0.1", std::to_string(primary.port()), "--repl-diskless-sync-delay", "0"});
    ASSERT_TRUE(replica.waitReplicaLinked());
    Sentinel sentinel(primary.port());
    ASSERT_TRUE(
        within(20, [&] { return sentinel.primaryPort() == primary.port() && sentinel.knowsReplicas(1); }));
    const std::string where = "redis-sentinel://127.0.0.1:" + std::to_string(sentinel.port()) + "/tilefall";

    ServerProcess server({"--rate-limit-address", "0", "--rate-limit-ticket", "0"}, where);
    ASSERT_GT(server.port(), 0) << server.firstLine();
    auto http = server.client();
    Reply in =
        toReply(http->Post("/v1/login", R"({"custom_id": "device-0000000000-song", "create_account": true})",
                           "application/json"));
    ASSERT_EQ(in.status, 200) << in.raw;
    httplib::Headers auth{{"Authorization", "Bearer " + in.body["session_ticket"].get<std::string>()}};
    auto send = [&](int score) {
        json body{{"song", "2"}, {"mode", "classic"}, {"score", score}, {"replay", "VEZSUAEAAAA="}};
        return toReply(http->Post("/v1/scores", auth, body.dump(), "application/json"));
    };
    auto state = [&](const std::string& id) {
        return toReply(http->Get(("/v1/scores/" + id).c_str(), auth)).body.value("state", "");
    };
    auto best = [&]() -> int {
        Reply r = toReply(http->Get("/v1/leaderboard/song?song=2&mode=classic&top=5", auth));
        return r.status == 200 && r.body["entries"].size() == 1 ? r.body["entries"][0]["score"].get<int>()
                                                                : -1;
    };
    auto verifier = openScoreStore(where);
    // One verifier's round: true once it has decided a score (a store moving under it may refuse
    // a few rounds).
    auto decideOne = [&] {
        try {
            auto job = verifier->take("verifier-a", 60);
            return job && verifier->decide(*job, true, "");
        } catch (const StorageUnavailable&) {
            return false;
        }
    };

    Reply sent = send(300);
    ASSERT_EQ(sent.status, 202) << sent.raw;
    const std::string first = sent.body["id"];
    EXPECT_EQ(replica.reply("HGET {scores}:score:" + first + " score"), "300")
        << "held by the replica already";
    ASSERT_TRUE(within(10, decideOne));
    EXPECT_EQ(state(first), "accepted");
    EXPECT_EQ(best(), 300);

    ASSERT_TRUE(within(30, [&] { return sentinel.reply("SENTINEL FAILOVER tilefall") == "OK"; }));
    ASSERT_TRUE(within(30, [&] { return sentinel.primaryPort() == replica.port(); }));
    ASSERT_TRUE(within(30, [&] {
        sent = send(450);
        return sent.status == 202;
    })) << sent.raw;
    const std::string second = sent.body["id"];
    EXPECT_NE(second, first);
    EXPECT_EQ(primary.reply("HGET {scores}:score:" + second + " score"), "450") << "held by the new replica";
    // A score refused meanwhile (503: no replica confirmed it) may wait in the queue too.
    ASSERT_TRUE(within(30, [&] {
        decideOne();
        return state(second) == "accepted";
    }));
    EXPECT_EQ(state(first), "accepted");
    EXPECT_EQ(best(), 450);
}

}  // namespace
}  // namespace tf::server::testing
