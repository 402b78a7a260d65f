// The gold statistic can't rise faster than the game pays: a jump (the balance button's ten
// million, or any value sent by hand) is refused with 422 and the reason, and tilefall-server logs
// it; play at the game's pace goes through, and a balance earned before the service heard of the
// player goes through once the time it needs has passed. On both engines, with the service's clock
// moved by the test.
#include "gold_pace.h"

#include <httplib.h>

#include <sstream>

#include "server_process.h"
#include "service_test_support.h"

namespace tf::server::testing {
namespace {

const std::string kStat = "Velvet-Lark";

class GoldPace : public ::testing::TestWithParam<std::string> {
protected:
    static void TearDownTestSuite() { redis_.reset(); }

    void SetUp() override {
        ServiceConfig config;
        config.goldPace = true;
        config.addressRequestsPerSecond = config.ticketRequestsPerSecond = 0;
        config.clock = [this] { return clock_.load(); };
        config.log = [this](const std::string& line) { logged_.push_back(line); };
        if (GetParam() == "redis") {
            if (!redis_) redis_ = std::make_unique<RedisServer>();
            redis_->command("FLUSHALL");
            service_ = std::make_unique<Service>(openStorage(redis_->address()), config);
        } else {
            service_ =
                std::make_unique<Service>(openStorage("sqlite:" + dir_.file("service.sqlite")), config);
        }
    }

    std::string ticketOf(int n) {
        Reply r = call(*service_, "POST", "/v1/login",
                       json{{"custom_id", customId(n)}, {"create_account", true}}.dump());
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body.value("session_ticket", "");
    }
    Reply send(const std::string& ticket, std::int64_t gold) {
        return call(*service_, "POST", "/v1/statistics",
                    json{{"statistics", {{{"name", kStat}, {"value", gold}}}}}.dump(), ticket);
    }
    std::int64_t onTheBoard(const std::string& ticket) {
        Reply r = call(*service_, "GET", "/v1/leaderboard/around", "", ticket,
                       {{"statistic", kStat}, {"max", "1"}});
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body["entries"].empty() ? -1 : r.body["entries"][0]["value"].get<std::int64_t>();
    }
    void wait(std::int64_t seconds) { clock_ += seconds; }

    static inline std::unique_ptr<RedisServer> redis_;
    TempDir dir_;
    std::atomic<std::int64_t> clock_{
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count()};
    std::unique_ptr<Service> service_;
    std::vector<std::string> logged_;
};

TEST(GoldPaceBound, GrowsWithTheRunsTheRulesAllow) {
    EXPECT_EQ(mostGoldPaidIn(0), 0);
    EXPECT_EQ(mostGoldPaidIn(-5), 0);
    // One second: 16 hits at 6 x 2 points and two seconds' worth of long-tile bonus is under it.
    EXPECT_GE(mostGoldPaidIn(1), 16 * 6 * 2 + 20);
    // Ten minutes of the best music button, every tile hit: points rise by one every 50 s.
    std::int64_t tenMinutes = 0;
    for (int s = 0; s < 600; ++s) tenMinutes += 16 * 6 * (2 + s / 50) + 20;
    EXPECT_GE(mostGoldPaidIn(600), tenMinutes);
    EXPECT_LT(mostGoldPaidIn(600), 2 * tenMinutes) << "and not far above what the rules pay";
    EXPECT_LT(mostGoldPaidIn(60), 10'000'000) << "the balance button's ten million is far out of reach";
}

TEST_P(GoldPace, AJumpIsRefusedAndPlayAtTheGamesPaceIsNot) {
    const std::string t = ticketOf(1);
    ASSERT_EQ(send(t, 0).status, 200) << "a new player's first balance";
    struct Step {
        std::int64_t wait, gold;
        int status;
        const char* what;
    };
    const Step steps[] = {
        {3, 500, 200, "a short run's earnings"},
        {5, 10'000'000, 422, "the balance button, seconds later"},
        {0, 400, 200, "spending: a balance lower than the best kept"},
        {60, 500 + mostGoldPaidIn(60), 200, "the most a minute of play pays"},
        {1, 10'000'000, 422, "the jump again"},
    };
    std::int64_t best = 0;
    for (const Step& s : steps) {
        wait(s.wait);
        const Reply r = send(t, s.gold);
        EXPECT_EQ(r.status, s.status) << s.what << ": " << r.raw;
        if (r.status == 200) best = std::max(best, s.gold);
        if (s.status == 422) {
            EXPECT_EQ(r.body["error"]["code"], "implausible_value") << r.raw;
            EXPECT_NE(r.body["error"]["message"].get<std::string>().find("faster than the game pays"),
                      std::string::npos)
                << r.raw;
        }
        EXPECT_EQ(onTheBoard(t), best) << s.what << ": the board shows the last balance taken";
    }
    ASSERT_EQ(logged_.size(), 2u) << "each refusal is logged";
    EXPECT_NE(logged_[0].find("10000000"), std::string::npos) << logged_[0];
}

TEST_P(GoldPace, ABalanceEarnedBeforeTheServiceHeardOfThePlayerGoesThroughInTime) {
    // A player who played offline for a while, then points the game at this service.
    const std::string t = ticketOf(2);
    const std::int64_t earned = 20'000;
    EXPECT_EQ(send(t, earned).status, 422);
    std::int64_t waited = 0;
    while (send(t, earned).status == 422 && waited < 3600) {
        wait(10);
        waited += 10;
    }
    EXPECT_EQ(onTheBoard(t), earned);
    // No sooner than a run earning that much could have been played since the first refusal.
    EXPECT_GE(highestGoldAllowed(0, double(waited)), earned);
    EXPECT_LT(highestGoldAllowed(0, double(waited - 10)), earned);
}

INSTANTIATE_TEST_SUITE_P(Engines, GoldPace, ::testing::Values("sqlite", "redis"),
                         [](const auto& info) { return info.param; });

TEST(GoldPaceServer, TilefallServerRefusesAJumpByDefaultAndLogsIt) {
    TempDir dir;
    // Started as an operator would, with no word about the pace.
    Child child(
        {TILEFALL_SERVER_BINARY, "--listen", "127.0.0.1:0", "--store", "sqlite:" + dir.file("s.sqlite")});
    const std::string first = child.firstLine();
    const std::string prefix = "listening on 127.0.0.1:";
    ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
    httplib::Client c("127.0.0.1", std::stoi(first.substr(prefix.size())));
    c.set_read_timeout(5, 0);
    Reply in = toReply(c.Post("/v1/login", json{{"custom_id", customId(7)}, {"create_account", true}}.dump(),
                              "application/json"));
    ASSERT_EQ(in.status, 200) << in.raw;
    const httplib::Headers auth{{"Authorization", "Bearer " + in.body["session_ticket"].get<std::string>()}};
    Reply jump = toReply(c.Post("/v1/statistics", auth,
                                json{{"statistics", {{{"name", kStat}, {"value", 10'000'000}}}}}.dump(),
                                "application/json"));
    EXPECT_EQ(jump.status, 422) << jump.raw;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (child.output().find("refused " + kStat) == std::string::npos &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(child.output().find("refused " + kStat), std::string::npos) << child.output();
}

}  // namespace
}  // namespace tf::server::testing
