// Song scores through the service, on both engines: a score comes in pending (202), a verifier's
// verdict makes it accepted or refused with the reason, and a song's board lists accepted scores
// only, best per player, ties to whoever reached the score first, around the caller or from the
// top. A verifier that dies holding a score loses it to the next once its lease runs out, and its
// late verdict changes nothing: each score is decided once.
#include <chrono>
#include <thread>

#include "score_routes.h"
#include "server_process.h"
#include "score_store.h"
#include "service_test_support.h"

namespace tf::server::testing {
namespace {

const std::string kReplay = "VEZSUAEAAAA=";  // bytes the service keeps without reading

class SongScores : public ::testing::TestWithParam<std::string> {
protected:
    static void TearDownTestSuite() { redis_.reset(); }

    void SetUp() override {
        ServiceConfig config;
        config.addressRequestsPerSecond = config.ticketRequestsPerSecond = 0;
        std::string where;
        if (GetParam() == "redis") {
            if (!redis_) redis_ = std::make_unique<RedisServer>();
            redis_->command("FLUSHALL");
            where = redis_->address();
        } else {
            where = "sqlite:" + dir_.file("service.sqlite");
        }
        auto storage = openStorage(where);
        scores_ = openScoreStore(where);
        config.scores = scores_;
        service_ = std::make_unique<Service>(std::move(storage), config);
    }

    std::string ticketOf(int n, const std::string& name = "") {
        Reply r = call(*service_, "POST", "/v1/login", json{{"custom_id", customId(n)}, {"create_account", true}}.dump());
        EXPECT_EQ(r.status, 200) << r.raw;
        const std::string t = r.body.value("session_ticket", "");
        if (!name.empty()) call(*service_, "POST", "/v1/display-name", json{{"display_name", name}}.dump(), t);
        return t;
    }
    Reply send(const std::string& ticket, json body) {
        return call(*service_, "POST", "/v1/scores", body.dump(), ticket);
    }
    std::string sendScore(const std::string& ticket, int score, const std::string& song = "2",
                          const std::string& mode = "classic") {
        Reply r = send(ticket, {{"song", song}, {"mode", mode}, {"score", score}, {"replay", kReplay}});
        EXPECT_EQ(r.status, 202) << r.raw;
        EXPECT_EQ(r.body.value("state", ""), "pending") << r.raw;
        return r.body.value("id", "");
    }
    Reply status(const std::string& ticket, const std::string& id) {
        return call(*service_, "GET", "/v1/scores/" + id, "", ticket);
    }
    // A verifier's round: takes every queued score and judges it by `accept`.
    int verifyAll(const std::function<bool(const ScoreClaim&)>& accept) {
        int decided = 0;
        while (auto job = scores_->take("test-verifier", 30))
            decided += scores_->decide(*job, accept(job->claim), "the replay ends with another score");
        return decided;
    }
    Reply board(const std::string& ticket, std::multimap<std::string, std::string> q) {
        return call(*service_, "GET", "/v1/leaderboard/song", "", ticket, std::move(q));
    }
    std::vector<std::pair<std::string, int>> rows(const Reply& r) {
        std::vector<std::pair<std::string, int>> out;
        std::int64_t expect = -1;
        for (const auto& e : r.body["entries"]) {
            if (expect >= 0) {
                EXPECT_EQ(e["position"], expect) << r.raw;
            }
            expect = e["position"].get<std::int64_t>() + 1;
            out.emplace_back(e["display_name"].is_string() ? e["display_name"].get<std::string>() : "?",
                             e["score"].get<int>());
        }
        return out;
    }

    static inline std::unique_ptr<RedisServer> redis_;
    TempDir dir_;
    std::shared_ptr<ScoreStore> scores_;
    std::unique_ptr<Service> service_;
};

TEST_P(SongScores, AScoreIsPendingUntilAVerifierDecidesIt) {
    const std::string t = ticketOf(1, "Ann");
    const std::string good = sendScore(t, 120), forged = sendScore(t, 121);
    EXPECT_NE(good, forged);
    EXPECT_EQ(status(t, good).body["state"], "pending");
    EXPECT_TRUE(rows(board(t, {{"song", "2"}, {"mode", "classic"}, {"top", "10"}})).empty())
        << "nothing is shown before it is verified";
    EXPECT_EQ(verifyAll([](const ScoreClaim& c) { return c.score == 120; }), 2);
    const Reply accepted = status(t, good), refused = status(t, forged);
    EXPECT_EQ(accepted.body["state"], "accepted") << accepted.raw;
    EXPECT_EQ(accepted.body["score"], 120);
    EXPECT_FALSE(accepted.body.contains("reason"));
    EXPECT_EQ(refused.body["state"], "refused") << refused.raw;
    EXPECT_EQ(refused.body["reason"], "the replay ends with another score");
    EXPECT_EQ(rows(board(t, {{"song", "2"}, {"mode", "classic"}, {"top", "10"}})),
              (std::vector<std::pair<std::string, int>>{{"Ann", 120}}));
    // Another player can't see whose score an id is.
    EXPECT_EQ(status(ticketOf(2), good).status, 404);
    EXPECT_EQ(status(t, "999999").status, 404);
    EXPECT_EQ(status("", good).status, 401);
}

TEST_P(SongScores, TheBoardHoldsEachPlayersBestTiesToWhoReachedItFirst) {
    const std::vector<std::string> names{"Ann", "Bob", "Cem", "Dee", "Eve"};
    std::vector<std::string> t;
    for (int i = 0; i < 5; ++i) t.push_back(ticketOf(10 + i, names[size_t(i)]));
    // In the order verified: Bob reaches 300 before Dee does; Ann's later, lower run keeps her best.
    const std::vector<std::pair<int, int>> runs{{0, 500}, {1, 300}, {0, 200}, {3, 300}, {2, 100}, {4, 50}};
    for (auto [who, score] : runs) {
        sendScore(t[size_t(who)], score);
        verifyAll([](const ScoreClaim&) { return true; });
    }
    sendScore(t[2], 900, "3");             // another song
    sendScore(t[2], 800, "2", "song");     // another mode
    verifyAll([](const ScoreClaim&) { return true; });
    sendScore(t[4], 1000);                 // pending: not on the board
    using Rows = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(rows(board(t[0], {{"song", "2"}, {"mode", "classic"}, {"top", "10"}})),
              (Rows{{"Ann", 500}, {"Bob", 300}, {"Dee", 300}, {"Cem", 100}, {"Eve", 50}}));
    EXPECT_EQ(rows(board(t[0], {{"song", "2"}, {"mode", "classic"}, {"top", "2"}})), (Rows{{"Ann", 500}, {"Bob", 300}}));
    EXPECT_EQ(rows(board(t[2], {{"song", "2"}, {"mode", "classic"}, {"max", "3"}})),
              (Rows{{"Dee", 300}, {"Cem", 100}, {"Eve", 50}}))
        << "around the caller, leaning up at the bottom";
    EXPECT_EQ(rows(board(t[1], {{"song", "2"}, {"mode", "song"}})), (Rows{{"Cem", 800}}))
        << "a player with no score sees the board's bottom";
    EXPECT_EQ(rows(board(t[1], {{"song", "3"}, {"mode", "classic"}, {"top", "5"}})), (Rows{{"Cem", 900}}));
}

TEST_P(SongScores, RequestsOutsideTheRulesAreRefused) {
    const std::string t = ticketOf(20);
    struct Case {
        json body;
        int status;
    };
    const Case cases[] = {
        {{{"song", "2"}, {"mode", "classic"}, {"score", 5}, {"replay", kReplay}}, 202},
        {{{"song", ""}, {"mode", "classic"}, {"score", 5}, {"replay", kReplay}}, 400},
        {{{"song", "../x"}, {"mode", "classic"}, {"score", 5}, {"replay", kReplay}}, 400},
        {{{"song", "2"}, {"mode", "endless"}, {"score", 5}, {"replay", kReplay}}, 400},
        {{{"song", "2"}, {"mode", "classic"}, {"score", -1}, {"replay", kReplay}}, 400},
        {{{"song", "2"}, {"mode", "classic"}, {"score", 2.5}, {"replay", kReplay}}, 400},
        {{{"song", "2"}, {"mode", "classic"}, {"score", 5}, {"replay", "not base64!"}}, 400},
        {{{"song", "2"}, {"mode", "classic"}, {"score", 5}}, 400},
    };
    for (const Case& c : cases) EXPECT_EQ(send(t, c.body).status, c.status) << c.body.dump();
    EXPECT_EQ(send("", cases[0].body).status, 401);
    EXPECT_EQ(call(*service_, "POST", "/v1/scores", std::string(kMaxScoreBodyBytes + 1, ' '), t).status, 413);
    EXPECT_EQ(call(*service_, "GET", "/v1/scores", "", t).status, 405);
    for (auto q : std::vector<std::multimap<std::string, std::string>>{
             {{"mode", "classic"}}, {{"song", "2"}}, {{"song", "2"}, {"mode", "classic"}, {"top", "0"}},
             {{"song", "2"}, {"mode", "classic"}, {"max", "101"}},
             {{"song", "2"}, {"mode", "classic"}, {"top", "3"}, {"max", "3"}}})
        EXPECT_EQ(board(t, q).status, 400);
}

TEST_P(SongScores, AScoreHeldByAVerifierThatDiedGoesToTheNextAndIsDecidedOnce) {
    const std::string t = ticketOf(30, "Ann");
    const std::string id = sendScore(t, 77);
    auto first = scores_->take("verifier-a", 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, id);
    EXPECT_FALSE(scores_->take("verifier-b", 1)) << "held: no one else gets it while the lease runs";
    // Verifier A goes quiet for longer than its lease.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    auto second = scores_->take("verifier-b", 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->id, id);
    EXPECT_EQ(second->claim.score, 77);
    EXPECT_EQ(second->claim.replay, kReplay);
    EXPECT_TRUE(scores_->decide(*second, true, ""));
    EXPECT_FALSE(scores_->decide(*first, false, "late")) << "A's late verdict changes nothing";
    EXPECT_FALSE(scores_->decide(*second, false, "twice")) << "nor does a second one";
    EXPECT_FALSE(scores_->take("verifier-c", 1)) << "the queue is empty";
    EXPECT_EQ(status(t, id).body["state"], "accepted");
}

// Through a real tilefall-server: the scores route takes a replay of a long, busy run; every other
// route keeps the small bound.
TEST(SongScoresServer, AScoreWithALongReplayIsTakenAndOtherRoutesKeepTheirBound) {
    ServerProcess server;
    ASSERT_GT(server.port(), 0) << server.firstLine();
    auto c = server.client();
    Reply in = toReply(c->Post("/v1/login", json{{"custom_id", customId(40)}, {"create_account", true}}.dump(),
                               "application/json"));
    ASSERT_EQ(in.status, 200) << in.raw;
    const httplib::Headers auth{{"Authorization", "Bearer " + in.body["session_ticket"].get<std::string>()}};
    const std::string longReplay(40 * 1024, 'A');
    Reply sent = toReply(c->Post("/v1/scores", auth,
                                 json{{"song", "1"}, {"mode", "song"}, {"score", 321}, {"replay", longReplay}}.dump(),
                                 "application/json"));
    ASSERT_EQ(sent.status, 202) << sent.raw;
    Reply state = toReply(c->Get(("/v1/scores/" + sent.body["id"].get<std::string>()).c_str(), auth));
    EXPECT_EQ(state.status, 200) << state.raw;
    EXPECT_EQ(state.body["state"], "pending");
    EXPECT_EQ(toReply(c->Post("/v1/display-name", auth, std::string(20 * 1024, ' '), "application/json")).status, 413);
}

INSTANTIATE_TEST_SUITE_P(Engines, SongScores, ::testing::Values("sqlite", "redis"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tf::server::testing
