// Song scores through the service, on both engines: a score comes in pending (202), a verifier's
// verdict makes it accepted or refused with the reason, and a song's board lists accepted scores
// only, best per player, ties to whoever reached the score first, around the caller or from the
// top. A verifier that dies holding a score loses it to the next once its lease runs out, and its
// late verdict changes nothing: each score is decided once.
#include <chrono>
#include <set>
#include <thread>
#include <tuple>

#include "score_routes.h"
#include "score_store.h"
#include "server_process.h"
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
        Reply r = call(*service_, "POST", "/v1/login",
                       json{{"custom_id", customId(n)}, {"create_account", true}}.dump());
        EXPECT_EQ(r.status, 200) << r.raw;
        const std::string t = r.body.value("session_ticket", "");
        if (!name.empty())
            call(*service_, "POST", "/v1/display-name", json{{"display_name", name}}.dump(), t);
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
    sendScore(t[2], 900, "3");          // another song
    sendScore(t[2], 800, "2", "song");  // another mode
    verifyAll([](const ScoreClaim&) { return true; });
    sendScore(t[4], 1000);  // pending: not on the board
    using Rows = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(rows(board(t[0], {{"song", "2"}, {"mode", "classic"}, {"top", "10"}})),
              (Rows{{"Ann", 500}, {"Bob", 300}, {"Dee", 300}, {"Cem", 100}, {"Eve", 50}}));
    EXPECT_EQ(rows(board(t[0], {{"song", "2"}, {"mode", "classic"}, {"top", "2"}})),
              (Rows{{"Ann", 500}, {"Bob", 300}}));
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
             {{"mode", "classic"}},
             {{"song", "2"}},
             {{"song", "2"}, {"mode", "classic"}, {"top", "0"}},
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

TEST_P(SongScores, TheSongsPublicBoardIsItsTopWithoutThePlayersIds) {
    const std::vector<std::string> names{"Ann", "Bob", "<b>Cem</b>"};
    std::vector<std::string> t;
    for (int i = 0; i < 3; ++i) t.push_back(ticketOf(50 + i, names[size_t(i)]));
    for (auto [who, score] : std::vector<std::pair<int, int>>{{1, 40}, {0, 90}, {2, 40}})
        sendScore(t[size_t(who)], score);
    sendScore(t[0], 95, "2", "song");
    verifyAll([](const ScoreClaim& c) { return c.score != 95; });
    sendScore(t[1], 500);  // still pending
    const Reply mine = board(t[0], {{"song", "2"}, {"mode", "classic"}, {"top", "100"}});
    const Reply open =
        call(*service_, "GET", "/v1/public/leaderboard/song", "", "", {{"song", "2"}, {"mode", "classic"}});
    ASSERT_EQ(open.status, 200) << open.raw;
    EXPECT_EQ(open.body["song"], "2");
    EXPECT_EQ(open.body["mode"], "classic");
    ASSERT_EQ(open.body["entries"].size(), 3u) << open.raw;
    for (size_t i = 0; i < 3; ++i) {
        json expected = mine.body["entries"][i];
        expected.erase("player_id");
        EXPECT_EQ(open.body["entries"][i], expected) << i;
    }
    const Reply songMode = call(*service_, "GET", "/v1/public/leaderboard/song", "", "",
                                {{"song", "2"}, {"mode", "song"}, {"top", "5"}});
    EXPECT_TRUE(songMode.body["entries"].empty()) << "the refused score is on no board: " << songMode.raw;

    const Reply page = call(*service_, "GET", "/song/2", "", "");
    ASSERT_EQ(page.status, 200);
    EXPECT_NE(page.raw.find("&lt;b&gt;Cem&lt;/b&gt;"), std::string::npos) << page.raw;
    EXPECT_EQ(page.raw.find("<b>"), std::string::npos);
    EXPECT_NE(call(*service_, "GET", "/", "", "").raw.find("href=\"/song/2\""), std::string::npos);
}

// Without a score store (a store behind Sentinel), no song page or board is there, and the main
// page links to none.
TEST(SongScoresWithoutAStore, TheSongPagesAreNotThere) {
    TempDir dir;
    Service service(openStorage("sqlite:" + dir.file("service.sqlite")));
    EXPECT_EQ(call(service, "GET", "/song/0", "", "").status, 404);
    const Reply data =
        call(service, "GET", "/v1/public/leaderboard/song", "", "", {{"song", "0"}, {"mode", "classic"}});
    EXPECT_EQ(data.status, 404) << data.raw;
    const Reply main = call(service, "GET", "/", "", "");
    EXPECT_EQ(main.status, 200);
    EXPECT_EQ(main.raw.find("/song/"), std::string::npos);
}

// The song pages and their data through a real tilefall-server: what each asks for, and what
// answers a song the game does not have or a query outside the rules.
TEST(SongScoresServer, ThePublicSongRoutesAnswerWithTheRightStatus) {
    ServerProcess server;
    ASSERT_GT(server.port(), 0) << server.firstLine();
    auto c = server.client();
    struct Case {
        std::string method, target;
        int status;
        std::string code;  // for JSON answers; "" for the pages
    };
    const std::string songs = "/v1/public/leaderboard/song";
    const Case cases[] = {
        {"GET", "/song/0", 200, ""},
        {"GET", "/song/9", 200, ""},
        {"GET", "/song/10", 404, ""},  // the game has ten songs
        {"GET", "/song/03", 404, ""},
        {"GET", "/song/-1", 404, ""},
        {"GET", "/song/abc", 404, ""},
        {"GET", "/song/", 404, ""},
        {"GET", "/song/1/2", 404, ""},
        {"GET", "/song/99999999999999999999", 404, ""},
        {"GET", "/song/%3Cscript%3E", 404, ""},
        {"POST", "/song/0", 405, "method_not_allowed"},
        {"GET", songs + "?song=0&mode=classic", 200, ""},
        {"GET", songs + "?song=9&mode=song&top=1", 200, ""},
        {"GET", songs + "?song=10&mode=classic", 404, "song_not_found"},
        {"GET", songs + "?song=x&mode=classic", 404, "song_not_found"},
        {"GET", songs + "?mode=classic", 404, "song_not_found"},
        {"GET", songs + "?song=0", 400, "invalid_request"},
        {"GET", songs + "?song=0&mode=endless", 400, "invalid_request"},
        {"GET", songs + "?song=0&mode=classic&top=0", 400, "invalid_request"},
        {"GET", songs + "?song=0&mode=classic&top=101", 400, "invalid_request"},
        {"GET", songs + "?song=0&mode=classic&top=ten", 400, "invalid_request"},
        {"POST", songs + "?song=0&mode=classic", 405, "method_not_allowed"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.method + " " + k.target);
        auto r = k.method == "GET" ? c->Get(k.target.c_str())
                                   : c->Post(k.target.c_str(), "{}", "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, k.status) << r->body;
        const bool page = k.target.rfind("/song/", 0) == 0 && k.method == "GET";
        EXPECT_EQ(r->get_header_value("Content-Type").rfind(page ? "text/html" : "application/json", 0), 0u);
        if (page) {
            EXPECT_NE(r->get_header_value("Content-Security-Policy").find("default-src 'none'"),
                      std::string::npos);
        }
        if (!k.code.empty()) {
            EXPECT_EQ(json::parse(r->body)["error"]["code"], k.code) << r->body;
        }
        if (k.status == 200) {
            EXPECT_EQ(r->get_header_value("Cache-Control"), "public, max-age=5");
        }
    }
}

// Through a real tilefall-server: the scores route takes a replay of a long, busy run; every other
// route keeps the small bound.
TEST(SongScoresServer, AScoreWithALongReplayIsTakenAndOtherRoutesKeepTheirBound) {
    ServerProcess server;
    ASSERT_GT(server.port(), 0) << server.firstLine();
    auto c = server.client();
    Reply in = toReply(c->Post(
        "/v1/login", json{{"custom_id", customId(40)}, {"create_account", true}}.dump(), "application/json"));
    ASSERT_EQ(in.status, 200) << in.raw;
    const httplib::Headers auth{{"Authorization", "Bearer " + in.body["session_ticket"].get<std::string>()}};
    const std::string longReplay(40 * 1024, 'A');
    Reply sent =
        toReply(c->Post("/v1/scores", auth,
                        json{{"song", "1"}, {"mode", "song"}, {"score", 321}, {"replay", longReplay}}.dump(),
                        "application/json"));
    ASSERT_EQ(sent.status, 202) << sent.raw;
    Reply state = toReply(c->Get(("/v1/scores/" + sent.body["id"].get<std::string>()).c_str(), auth));
    EXPECT_EQ(state.status, 200) << state.raw;
    EXPECT_EQ(state.body["state"], "pending");
    EXPECT_EQ(
        toReply(c->Post("/v1/display-name", auth, std::string(20 * 1024, ' '), "application/json")).status,
        413);
}

// A Service on `where` with its song scores, and players to send them.
struct SongService {
    explicit SongService(const std::string& where) : scores(openScoreStore(where)) {
        ServiceConfig config;
        config.addressRequestsPerSecond = config.ticketRequestsPerSecond = 0;
        config.scores = scores;
        service = std::make_unique<Service>(openStorage(where), config);
    }
    // {player id, ticket}
    std::pair<std::string, std::string> player(int n, const std::string& name) {
        Reply r = call(*service, "POST", "/v1/login",
                       json{{"custom_id", customId(n)}, {"create_account", true}}.dump());
        EXPECT_EQ(r.status, 200) << r.raw;
        const std::string t = r.body.value("session_ticket", "");
        EXPECT_EQ(call(*service, "POST", "/v1/display-name", json{{"display_name", name}}.dump(), t).status,
                  200);
        return {r.body.value("player_id", ""), t};
    }
    std::string send(const std::string& ticket, int score, const std::string& song = "2") {
        Reply r = call(
            *service, "POST", "/v1/scores",
            json{{"song", song}, {"mode", "classic"}, {"score", score}, {"replay", kReplay}}.dump(), ticket);
        EXPECT_EQ(r.status, 202) << r.raw;
        return r.body.value("id", "");
    }
    std::string state(const std::string& ticket, const std::string& id) {
        Reply r = call(*service, "GET", "/v1/scores/" + id, "", ticket);
        return r.status == 200 ? r.body.value("state", "") : std::to_string(r.status);
    }
    // "name score" per row, in board order.
    std::vector<std::string> board(const std::string& ticket, const std::string& window,
                                   const std::string& song = "2") {
        Reply r = call(*service, "GET", "/v1/leaderboard/song", "", ticket,
                       {{"song", song}, {"mode", "classic"}, {window, "10"}});
        EXPECT_EQ(r.status, 200) << r.raw;
        std::vector<std::string> out;
        for (const auto& e : r.body["entries"])
            out.push_back(e["display_name"].get<std::string>() + " " + std::to_string(e["score"].get<int>()));
        return out;
    }
    std::shared_ptr<ScoreStore> scores;
    std::unique_ptr<Service> service;
};

using Rows = std::vector<std::string>;

// A one-node Cluster refuses (CROSSSLOT) any transaction or script whose keys span two slots, as
// a real one does: a score sent, held past a lease, taken again, decided and shown, start to end.
TEST(SongScoresOnRedis, OnAClusterEveryPathKeepsToOneHashSlot) {
    auto cluster = RedisServer::oneNodeCluster();
    SongService s(cluster->address());
    auto [ann, tAnn] = s.player(50, "Ann");
    auto [bob, tBob] = s.player(51, "Bob");
    const std::string first = s.send(tAnn, 400), forged = s.send(tBob, 999), second = s.send(tBob, 400);
    auto held = s.scores->take("verifier-a", 1);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->id, first);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // verifier-a goes quiet
    auto again = s.scores->take("verifier-b", 1);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, first);
    EXPECT_TRUE(s.scores->decide(*again, true, ""));
    EXPECT_FALSE(s.scores->decide(*held, true, "")) << "the late verdict changes nothing";
    for (auto job = s.scores->take("verifier-b", 30); job; job = s.scores->take("verifier-b", 30))
        EXPECT_TRUE(
            s.scores->decide(*job, job->claim.score != 999, "the replay ends with score 400, not 999"));
    EXPECT_EQ(s.state(tAnn, first), "accepted");
    EXPECT_EQ(s.state(tBob, forged), "refused");
    EXPECT_EQ(s.state(tBob, second), "accepted");
    EXPECT_EQ(s.board(tBob, "top"), (Rows{"Ann 400", "Bob 400"}));
    EXPECT_EQ(s.board(tBob, "max"), (Rows{"Ann 400", "Bob 400"}));
}

// A store that took song scores before every key of theirs carried one hash tag: its boards, its
// decided and waiting scores (one held by a verifier) and its counters carry over when the store
// opens again, and new scores take their places after them. Either the store opens in the new
// layout for the first time, or a new service ran on it already (an earlier one writing beside
// it): its queue and its board are kept, merged with the earlier ones.
TEST(SongScoresOnRedis, ScoresOfTheEarlierKeyLayoutCarryOverWhenTheStoreOpens) {
    RedisServer redis;
    auto boardScore = [](long long value, long long reach) {
        return std::to_string(value * 4194304 + (4194303 - reach));
    };
    for (const bool newLayoutBeside : {false, true}) {
        SCOPED_TRACE(newLayoutBeside ? "a new service ran beside it" : "first opened in the new layout");
        redis.command("FLUSHALL");
        std::string ann, tAnn, bob, tBob, cem, tCem;
        {
            SongService before(redis.address());
            std::tie(ann, tAnn) = before.player(60, "Ann");
            std::tie(bob, tBob) = before.player(61, "Bob");
            std::tie(cem, tCem) = before.player(62, "Cem");
        }
        if (newLayoutBeside)
            redis.command("ZADD {scores}:board:classic:2 " + boardScore(250, 0) + " " +
                          bob);  // lower than his 300
        else
            redis.command("DEL {scores}:queue");
        // The earlier layout as its service left it: Ann's 300 and Bob's 300, Ann's first; Ann's
        // refused forgery; Cem's 700 on another song; Bob's 500 waiting, held by a verifier; the
        // board score is value * 2^22 + (2^22 - 1 - reach).
        auto hset = [&](int id, const std::string& player, const std::string& song, int score, int state) {
            redis.command("HSET score:" + std::to_string(id) + " player " + player + " song " + song +
                          " mode classic score " + std::to_string(score) + " replay " + kReplay + " state " +
                          std::to_string(state) + " reason " + (state == 2 ? "forged" : "-"));
        };
        hset(1, ann, "2", 300, 1);
        hset(2, bob, "2", 300, 1);
        hset(3, ann, "2", 900, 2);
        hset(4, cem, "5", 700, 1);
        hset(5, bob, "2", 500, 0);
        redis.command("ZADD songboard:classic:2 " + boardScore(300, 1) + " " + ann + " " +
                      boardScore(300, 2) + " " + bob);
        redis.command("ZADD songboard:classic:5 " + boardScore(700, 3) + " " + cem);
        redis.command("SET scores:seq 5");
        redis.command("SET songboard:seq 3");
        redis.command("HSET scores:decided accepted 3 refused 1");
        redis.command("XGROUP CREATE scores:queue verifiers 0 MKSTREAM");
        redis.command("XADD scores:queue * id 5");
        redis.command("XREADGROUP GROUP verifiers earlier-verifier COUNT 1 STREAMS scores:queue >");

        SongService s(redis.address());
        EXPECT_EQ(s.board(tCem, "top"), (Rows{"Ann 300", "Bob 300"}));
        EXPECT_EQ(s.board(tCem, "top", "5"), (Rows{"Cem 700"}));
        EXPECT_EQ(s.state(tAnn, "1"), "accepted");
        EXPECT_EQ(s.state(tAnn, "3"), "refused");
        EXPECT_EQ(s.state(tBob, "5"), "pending");
        EXPECT_EQ(s.state(tAnn, "5"), "404") << "still only its player's";

        // Cem reaches 300 after both; Bob's held score goes to a verifier once its lease is out.
        EXPECT_EQ(s.send(tCem, 300), "6");
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        std::set<std::string> decided;
        while (auto job = s.scores->take("verifier-new", 1)) {
            EXPECT_EQ(job->claim.score, job->id == "5" ? 500 : 300);
            EXPECT_TRUE(s.scores->decide(*job, true, ""));
            EXPECT_TRUE(decided.insert(job->id).second) << job->id << " twice";
        }
        EXPECT_EQ(decided, (std::set<std::string>{"5", "6"}));
        const ScoreCounts counted = s.scores->counts();
        EXPECT_EQ(counted.accepted, 5);
        EXPECT_EQ(counted.refused, 1);
        EXPECT_EQ(counted.pending, 0);
        EXPECT_EQ(s.board(tCem, "top"), (Rows{"Bob 500", "Ann 300", "Cem 300"}));

        // Nothing of the earlier layout is left, and opening again moves nothing twice.
        for (const char* key : {"score:1", "score:5", "songboard:classic:2", "scores:queue", "scores:seq",
                                "songboard:seq", "scores:decided"})
            EXPECT_EQ(redis.reply(std::string("TYPE ") + key), "none") << key;
        SongService reopened(redis.address());
        EXPECT_EQ(reopened.board(tCem, "top"), (Rows{"Bob 500", "Ann 300", "Cem 300"}));
        EXPECT_EQ(reopened.send(tAnn, 10), "7");
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SongScores, ::testing::Values("sqlite", "redis"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tf::server::testing
