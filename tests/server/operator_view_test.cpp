// What an operator sees of a running tilefall-server: its metrics on an address of their own and
// its log as JSON lines, each checked against the requests a test made of a real process.
#include <array>
#include <regex>

#include "score_store.h"
#include "server_process.h"

namespace tf::server::testing {
namespace {

// The "metrics on HOST:PORT" line of the server's log.
int metricsPort(ServerProcess& server) {
    // The tests ask for port 0, so the system picks the port and the log is the place to learn it.
    const std::regex line(R"(metrics on 127\.0\.0\.1:(\d+))");
    // This line need not be in the log yet when the server's first line is, so the output is
    // polled for up to ten seconds.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        std::smatch m;
        // Kept in a named string because the match holds iterators into it; a temporary would be
        // gone before m[1] is read.
        const std::string out = server.child().output();
        if (std::regex_search(out, m, line)) return std::stoi(m[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Zero is no port a server can be reached at, and the callers assert a value above it.
    return 0;
}

// A failed connection and a status other than 200 both give an empty text, in which sample() finds
// nothing and returns -1. Each call opens a connection of its own to the metrics address.
std::string scrape(int port) {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(5, 0);
    auto r = c.Get("/metrics");
    return r && r->status == 200 ? r->body : "";
}

// The value of one series in the text format, or -1 when it is not there.
double sample(const std::string& metrics, const std::string& series) {
    // The space added to the series makes the match end where the name and labels end, so a longer
    // name with the same beginning is passed over. For the series "x" the line "x 3" matches, and
    // the number is read from index 2.
    std::stringstream in(metrics);
    for (std::string l; std::getline(in, l);)
        if (l.rfind(series + " ", 0) == 0) return std::stod(l.substr(series.size() + 1));
    // No count is negative, so a missing series stays distinct from one that stands at 0.
    return -1;
}

const std::string kStat = "Velvet-Lark";

// The client's own account of what it sent and got back, kept to be held against the server's
// counters.
struct Tally {
    std::map<std::pair<std::string, int>, int> byRouteStatus;
    void add(const std::string& route, const httplib::Result& r) {
        // A request without any answer has no status to count; it fails the test here instead of
        // being dereferenced.
        ASSERT_TRUE(r) << route;
        ++byRouteStatus[{route, r->status}];
    }
    // Sums over the routes, because the rate limit and store counters carry no route label.
    int count(int status) const {
        int n = 0;
        for (const auto& [key, k] : byRouteStatus) n += key.second == status ? k : 0;
        return n;
    }
};

// Checks the series the tally knows about; others in the text are not looked at. An entry in the
// tally is at least 1, so a series that is missing, read as -1, fails the comparison.
void expectCounted(const std::string& metrics, const Tally& tally) {
    std::map<std::string, int> perRoute;
    for (const auto& [key, n] : tally.byRouteStatus) {
        EXPECT_EQ(sample(metrics, "tilefall_http_requests_total{route=\"" + key.first + "\",status=\"" +
                                      std::to_string(key.second) + "\"}"),
                  n)
            << key.first << " " << key.second << "\n"
            << metrics;
        // The duration series is labelled by route alone, so its count has to be the sum over that
        // route's statuses.
        perRoute[key.first] += n;
    }
    for (const auto& [route, n] : perRoute)
        EXPECT_EQ(sample(metrics, "tilefall_http_request_duration_seconds_count{route=\"" + route + "\"}"), n)
            << route;
}

TEST(OperatorView, MetricsCountTheLoadByRouteAndStatusOnTheirOwnAddressOnly) {
    ServerProcess server({"--metrics-listen", "127.0.0.1:0", "--rate-limit-ticket", "1"});
    ASSERT_GT(server.port(), 0) << server.firstLine();
    const int port = metricsPort(server);
    ASSERT_GT(port, 0) << server.child().output();
    ASSERT_NE(port, server.port());

    Tally tally;
    auto c = server.client();
    std::string ticket;
    for (int i = 0; i < 4; ++i) {
        auto r = c->Post(
            "/v1/login",
            R"({"custom_id": "device-metrics-00000000)" + std::to_string(i) + R"(", "create_account": true})",
            "application/json");
        tally.add("/v1/login", r);
        // Overwritten on each turn, so the requests below use the ticket of the fourth login.
        ticket = json::parse(r->body)["session_ticket"];
    }
    const httplib::Headers bearer{{"Authorization", "Bearer " + ticket}};
    // A ticket may send a burst of four: the later ones are refused by its rate limit.
    for (int i = 0; i < 8; ++i)
        tally.add("/v1/leaderboard/around",
                  c->Get(("/v1/leaderboard/around?statistic=" + kStat).c_str(), bearer));
    // Sent without a ticket, so it adds another status to a route already counted.
    tally.add("/v1/leaderboard/around", c->Get("/v1/leaderboard/around?statistic=" + kStat));
    tally.add("/v1/ads/:unit", c->Get("/v1/ads/tilefall-house-fullscreen-1"));
    // A known and an unknown unit count under one route, because the label is the route's pattern
    // and not the path that was asked for.
    tally.add("/v1/ads/:unit", c->Get("/v1/ads/no-such-unit"));
    tally.add("/v1/public/leaderboard", c->Get("/v1/public/leaderboard"));
    tally.add("/", c->Get("/"));
    tally.add("other", c->Get("/metrics"));  // not served where the players are
    tally.add("other", c->Get("/v1/somewhere-else-entirely"));
    // Without at least one refusal the comparison with the rate limit counter below would be 0
    // against 0 and prove nothing.
    ASSERT_GT(tally.count(429), 0);
    EXPECT_EQ(tally.byRouteStatus.count({"other", 200}), 0u);

    const std::string metrics = scrape(port);
    ASSERT_FALSE(metrics.empty());
    expectCounted(metrics, tally);
    EXPECT_EQ(sample(metrics, "tilefall_rate_limited_total{engine=\"sqlite\"}"), tally.count(429));
    EXPECT_EQ(sample(metrics, "tilefall_store_errors_total{engine=\"sqlite\"}"), 0);
    // The scrape goes to the other address and is not among the connections counted here.
    EXPECT_EQ(sample(metrics, "tilefall_http_open_connections"), 1) << "the test's keep-alive connection";
    c.reset();
    // The server notices a closed connection in its own time, so the gauge is polled for up to ten
    // seconds. Starting at 1 makes the loop scrape at least once, and a failed scrape, read as -1,
    // keeps it going.
    double open = 1;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         open != 0 && std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(20)))
        open = sample(scrape(port), "tilefall_http_open_connections");
    EXPECT_EQ(open, 0);
}

TEST(OperatorView, MetricsCountStoreErrorsAndReconnectsOfTheRedisEngine) {
    RedisServer redis;
    ServerProcess server({"--metrics-listen", "127.0.0.1:0"}, redis.address());
    ASSERT_GT(server.port(), 0) << server.firstLine();
    const int port = metricsPort(server);
    ASSERT_GT(port, 0) << server.child().output();
    auto c = server.client();
    Tally tally;
    tally.add("/v1/health", c->Get("/v1/health"));
    // Taken after a first request and before the connections are cut, as the base for the
    // comparison at the end.
    const double opened = sample(scrape(port), "tilefall_store_connections_opened_total{engine=\"redis\"}");
    ASSERT_GE(opened, 1);
    // Every connection the service holds is cut: the next request finds its connection dead.
    redis.command("CLIENT KILL TYPE normal SKIPME yes");
    // Together with the health check before the cut this makes four requests. The limits below ask
    // for at least one 503 and at least two 200s, so one or two of these three may meet a dead
    // connection.
    for (int i = 0; i < 3; ++i) tally.add("/v1/health", c->Get("/v1/health"));
    const std::string metrics = scrape(port);
    expectCounted(metrics, tally);
    EXPECT_EQ(sample(metrics, "tilefall_store_errors_total{engine=\"redis\"}"), tally.count(503));
    // A lower bound and not an equality: a connection that was cut may be dropped without costing
    // a request its answer.
    EXPECT_GE(sample(metrics, "tilefall_store_connections_dropped_total{engine=\"redis\"}"),
              tally.count(503));
    EXPECT_GE(tally.count(503), 1);
    EXPECT_GE(tally.count(200), 2) << "a new connection answers after the dead one is dropped";
    EXPECT_GT(sample(metrics, "tilefall_store_connections_opened_total{engine=\"redis\"}"), opened);
}

// The song scores' queue as an operator watches it: scores the players sent wait, then count as
// accepted or refused once a verifier (here the test, through the store as tilefall-verify does)
// decides them, on either engine.
TEST(OperatorView, MetricsShowTheScoresWaitingAndTheVerdictsOfEveryVerifier) {
    // Declared outside the loop and the server, so that the last part of the Redis round can end
    // Redis while the server still runs.
    std::unique_ptr<RedisServer> redis;
    TempDir dir;
    for (const std::string engine : {"sqlite", "redis"}) {
        SCOPED_TRACE(engine);
        std::string store = "sqlite:" + dir.file("scores.sqlite");
        if (engine == "redis") store = (redis = std::make_unique<RedisServer>())->address();
        ServerProcess server({"--metrics-listen", "127.0.0.1:0"}, store);
        ASSERT_GT(server.port(), 0) << server.firstLine();
        const int port = metricsPort(server);
        ASSERT_GT(port, 0) << server.child().output();
        // Left without its closing brace, so that a series can either close it or add the verdict
        // label first.
        const std::string label = "{engine=\"" + engine + "\"";
        auto counts = [&] {
            // One scrape serves the three values, so they belong to the same answer.
            const std::string m = scrape(port);
            return std::array{sample(m, "tilefall_scores_pending" + label + "}"),
                              sample(m, "tilefall_scores_decided_total" + label + ",verdict=\"accepted\"}"),
                              sample(m, "tilefall_scores_decided_total" + label + ",verdict=\"refused\"}")};
        };
        // Had the series been missing, sample() would have given -1 and not 0.
        EXPECT_EQ(counts(), (std::array{0.0, 0.0, 0.0})) << "an empty queue still shows its series";

        auto c = server.client();
        auto in = c->Post("/v1/login", R"({"custom_id": "device-scores-metrics-01", "create_account": true})",
                          "application/json");
        ASSERT_TRUE(in && in->status == 200);
        const httplib::Headers bearer{
            {"Authorization", "Bearer " + json::parse(in->body)["session_ticket"].get<std::string>()}};
        Tally tally;
        for (int score : {500, 700, 900, 1100})
            tally.add(
                "/v1/scores",
                c->Post("/v1/scores", bearer,
                        json{{"song", "1"}, {"mode", "classic"}, {"score", score}, {"replay", "VEZSUAEAAAA="}}
                            .dump(),
                        "application/json"));
        // 202 says that a score was taken in, not that it counts yet: the next check finds four
        // waiting and none decided.
        ASSERT_EQ(tally.count(202), 4);
        EXPECT_EQ(counts(), (std::array{4.0, 0.0, 0.0}));

        // A second handle on the store the server is using, so the server has to learn of the
        // verdicts from the store itself.
        auto verifier = engine == "redis" ? openRedisScoreStore("127.0.0.1", redis->port())
                                          : openSqliteScoreStore(dir.file("scores.sqlite"));
        // Three verdicts: two accepted, one refused; the fourth score is taken and not yet decided,
        // so it still waits.
        for (bool accept : {true, false, true}) {
            auto job = verifier->take("metrics-verifier", 60);
            ASSERT_TRUE(job);
            ASSERT_TRUE(verifier->decide(*job, accept, "played again, the replay ends with another score"));
        }
        auto held = verifier->take("metrics-verifier", 60);
        ASSERT_TRUE(held);
        // Four scores less three verdicts leaves 1 waiting, with 2 accepted and 1 refused. The
        // score just taken still counts as waiting.
        EXPECT_EQ(counts(), (std::array{1.0, 2.0, 1.0}));
        // A late second verdict on a score already decided counts nothing.
        auto again = *held;
        // The copy was made before this verdict, so the second attempt comes with a complete job
        // and is turned down for being late.
        ASSERT_TRUE(verifier->decide(*held, false, "the replay is damaged or truncated"));
        EXPECT_FALSE(verifier->decide(again, true, ""));
        // The refusal moves the last score from waiting to refused, 1 + 1 = 2. The late acceptance
        // leaves accepted at 2.
        EXPECT_EQ(counts(), (std::array{0.0, 2.0, 2.0}));
        expectCounted(scrape(port), tally);
        if (engine == "redis") {
            // A store gone away leaves the queue's series out rather than showing an empty queue,
            // and the scrape still answers with the rest.
            verifier.reset();
            redis.reset();
            const std::string m = scrape(port);
            // Comes first because an empty scrape would also give -1 and no match, and the two
            // checks that follow would pass for the wrong reason.
            ASSERT_NE(m.find("tilefall_http_open_connections"), std::string::npos) << m;
            EXPECT_EQ(sample(m, "tilefall_scores_pending" + label + "}"), -1) << m;
            EXPECT_EQ(m.find("tilefall_scores_decided_total{"), std::string::npos) << m;
            // Scraping while the store is away does not itself count as a store error.
            EXPECT_EQ(sample(m, "tilefall_store_errors_total" + label + "}"), 0) << m;
        }
    }
}

TEST(OperatorView, AJsonLogHasOneObjectPerRequestAndNoSecret) {
    ServerProcess server({"--log-format", "json"});
    ASSERT_GT(server.port(), 0) << server.firstLine();
    auto c = server.client();
    auto in = c->Post("/v1/login", R"({"custom_id": "device-jsonlog-000000001", "create_account": true})",
                      "application/json");
    ASSERT_TRUE(in && in->status == 200);
    const std::string ticket = json::parse(in->body)["session_ticket"];
    // The max=5 here and the name in the next request are query values the log has to leave out;
    // both are searched for below.
    c->Get(("/v1/leaderboard/around?statistic=" + kStat + "&max=5").c_str(),
           httplib::Headers{{"Authorization", "Bearer " + ticket}});
    c->Get("/?name=SecretSearch");
    c->Get("/v1/ads/tilefall-house-fullscreen-1");
    c.reset();
    ASSERT_EQ(server.child().stop(SIGTERM), 0);

    const std::string log = server.child().output();
    // The first 16 characters of the ticket and the bare prefix of the device id catch a log that
    // shortens what it writes.
    for (const std::string& secret : {ticket, ticket.substr(0, 16), std::string("device-jsonlog"),
                                      std::string("SecretSearch"), std::string("max=5")})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    std::stringstream lines(log);
    std::string first;
    std::getline(lines, first);
    // The start line is compared as text and kept out of the entries, which have to be JSON.
    EXPECT_EQ(first, server.firstLine());
    std::vector<json> entries;
    for (std::string l; std::getline(lines, l);) {
        // Parsing without exceptions turns a malformed line into a discarded value. That is not an
        // object, so the check below fails and shows the line.
        json j = json::parse(l, nullptr, false);
        ASSERT_TRUE(j.is_object()) << l;
        entries.push_back(j);
    }
    ASSERT_EQ(entries.size(), 4u) << log;
    // The requests were sent one after another, so their entries come in the same order. The last
    // one carries the route's pattern in place of the unit's name.
    const std::vector<std::pair<std::string, std::string>> want = {
        {"POST", "/v1/login"}, {"GET", "/v1/leaderboard/around"}, {"GET", "/"}, {"GET", "/v1/ads/:unit"}};
    std::set<std::string> ids;
    for (size_t i = 0; i < entries.size(); ++i) {
        const json& e = entries[i];
        EXPECT_EQ(e["method"], want[i].first) << e;
        EXPECT_EQ(e["route"], want[i].second) << e;
        EXPECT_EQ(e["status"], 200) << e;
        EXPECT_TRUE(e["microseconds"].is_number_unsigned()) << e;
        EXPECT_TRUE(e["time"].is_string() && e["time"].get<std::string>().size() >= 20) << e;
        ASSERT_TRUE(e["request_id"].is_string()) << e;
        // A repeated id would collapse in the set and leave it smaller than the number of entries.
        ids.insert(e["request_id"].get<std::string>());
    }
    EXPECT_EQ(ids.size(), entries.size()) << "each request has its own id";
}

}  // namespace
}  // namespace tf::server::testing
