// The game's backend client: answers reach the game only on the main thread at the frame's
// delivery point, a stalled service never holds a frame up and times out, a replaced scene
// never hears the answers meant for it, the ticket goes with later calls, and https checks the
// server's certificate.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/core/engine.h"
#include "platform/net/backend_connection.h"
#include "support/online_test_support.h"

namespace tf::test {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

class BackendClientTest : public ::testing::Test {
protected:
    void TearDown() override { runner_.reset(); }  // before the server it talks to
    // A time-out long enough that only a test of it ever sees one, however busy the machine.
    Engine& start(const std::string& url, double timeout = 30, bool wait = false,
                  const std::string& ca = "") {
        HeadlessOptions o;
        o.text = false;
        o.mixAudio = false;
        o.backend.url = url;
        o.backend.timeoutSeconds = timeout;
        o.backend.waitForAnswers = wait;
        o.backend.caFile = ca;
        runner_ = std::make_unique<HeadlessRunner>(o);
        return runner_->engine();
    }
    // Steps frames until `done` or `seconds` of wall time; returns the slowest frame's wall time.
    double stepUntil(const bool& done, double seconds) {
        double slowest = 0;
        const auto t0 = Clock::now();
        while (!done && secondsSince(t0) < seconds) {
            const auto f = Clock::now();
            runner_->step();
            slowest = std::max(slowest, secondsSince(f));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return slowest;
    }
    ScriptedServer server_;
    std::unique_ptr<HeadlessRunner> runner_;
};

TEST_F(BackendClientTest, AnswersReachTheGameOnlyInAFrameOnTheMainThread) {
    server_.answer("/v1/health", 200, R"({"ok":true})");
    Engine& engine = start(server_.url());
    bool done = false;
    std::thread::id where;
    BackendAnswer got;
    engine.backend().get("/v1/health", [&](const BackendAnswer& a) {
        done = true;
        where = std::this_thread::get_id();
        got = a;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(done) << "an answer that has come in still waits for a frame";
    stepUntil(done, 20);
    ASSERT_TRUE(done);
    EXPECT_EQ(where, std::this_thread::get_id());
    EXPECT_TRUE(got.ok());
    EXPECT_EQ(got.body, R"({"ok":true})");
}

TEST_F(BackendClientTest, AStalledServiceNeverHoldsAFrameUpAndTimesOutIntoTheErrorPath) {
    // The service answers only once the test lets it (or after 20 s), so every bound below is far
    // from what a busy machine could stretch: a frame that waited for the network would take the
    // whole second of the time-out, and an answer that decided would come after the test's end.
    std::atomic<bool> release = false;
    server_.on("/v1/health", [&release](const httplib::Request&, httplib::Response& res) {
        for (int i = 0; i < 2000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.set_content("{}", "application/json");
    });
    Engine& engine = start(server_.url(), 1.0);
    bool done = false;
    BackendAnswer got;
    const auto t0 = Clock::now();
    engine.backend().get("/v1/health", [&](const BackendAnswer& a) {
        done = true;
        got = a;
    });
    const double slowest = stepUntil(done, 15);
    const double waited = secondsSince(t0);
    release = true;
    ASSERT_TRUE(done);
    EXPECT_FALSE(got.ok());
    EXPECT_EQ(got.status, 0);
    EXPECT_NE(got.problem.find("no answer"), std::string::npos) << got.problem;
    EXPECT_GE(waited, 0.99);
    EXPECT_LT(slowest, 0.5) << "a frame waited for the network";
}

TEST_F(BackendClientTest, AReplacedSceneNeverHearsTheAnswersMeantForIt) {
    server_.on("/v1/health", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        res.set_content("{}", "application/json");
    });
    Engine& engine = start(server_.url());
    bool old = false, fresh = false;
    engine.backend().get("/v1/health", [&](const BackendAnswer&) { old = true; });
    engine.replaceScene(std::make_unique<Scene>(1, "next"));
    engine.backend().get("/v1/health", [&](const BackendAnswer&) { fresh = true; });
    stepUntil(fresh, 20);
    EXPECT_TRUE(fresh);
    runner_->step(3);
    EXPECT_FALSE(old);
}

TEST_F(BackendClientTest, TheLogInTicketGoesWithEveryLaterCallAndNeverBefore) {
    std::mutex m;
    std::vector<std::string> seen;
    server_.answer("/v1/login", 200, R"({"player_id":"p1","session_ticket":"s3cr3t","profile":null})");
    server_.on("/v1/statistics", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(m);
        seen.push_back(req.get_header_value("Authorization"));
        res.set_content("{}", "application/json");
    });
    start(server_.url(), 30, true);
    bool sent = false;
    GameBackend::UpdatePlayerStatistics(
        {{"Velvet-Lark", 1}}, [&] { sent = true; }, [&](const BackendError&) { sent = true; });
    runner_->step();
    bool loggedIn = false;
    GameBackend::LoginWithCustomID(
        "0123456789abcdef", true, true,
        [&](const LoginResult& r) {
            loggedIn = true;
            EXPECT_EQ(r.playerId, "p1");
            EXPECT_FALSE(r.profile) << "a null profile is no profile";
        },
        [&](const BackendError& e) { FAIL() << e.report(); });
    runner_->step();
    ASSERT_TRUE(loggedIn);
    GameBackend::UpdatePlayerStatistics(
        {{"Velvet-Lark", 2}}, [] {}, [&](const BackendError& e) { FAIL() << e.report(); });
    runner_->step();
    std::lock_guard lock(m);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "");
    EXPECT_EQ(seen[1], "Bearer s3cr3t");
}

// A self-signed certificate made for this test: refused as it is, accepted once trusted.
TEST_F(BackendClientTest, HttpsChecksTheServersCertificate) {
    const auto dir = std::filesystem::temp_directory_path() / ("tilefall-tls-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    const std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout " +
        key + " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << "openssl could not make a certificate";
    httplib::SSLServer tls(cert.c_str(), key.c_str());
    ASSERT_TRUE(tls.is_valid());
    tls.Get("/v1/health", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"ok":true})", "application/json");
    });
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { tls.listen_after_bind(); });
    const std::string url = "https://127.0.0.1:" + std::to_string(port);
    for (const bool trusted : {false, true}) {
        SCOPED_TRACE(trusted ? "trusted" : "unknown CA");
        Engine& engine = start(url, 30, true, trusted ? cert : "");
        BackendAnswer got;
        engine.backend().get("/v1/health", [&](const BackendAnswer& a) { got = a; });
        runner_->step();
        EXPECT_EQ(got.ok(), trusted) << got.problem;
        runner_.reset();
    }
    tls.stop();
    serving.join();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tf::test
