// tilefall-server as a process: its command line, its log, its shutdown, and the HTTP layer's
// own refusals, all over loopback.
#include <sys/socket.h>

#include "raw_http.h"
#include "server_process.h"

namespace tf::server::testing {
namespace {

// The first test searches the log for this id's device-http prefix, so a changed id needs a
// changed search there; otherwise that check would pass without proving anything.
const std::string kLogin =
    R"({"custom_id": "device-http-0000000001", "create_account": true, "include_profile": true})";

void expectJsonError(const Reply& r, int status) {
    EXPECT_EQ(r.status, status) << r.raw;
    // Has to hold before the body is indexed below. A failed ASSERT leaves this helper and not the
    // calling test, which goes on with its next step.
    ASSERT_TRUE(r.body.is_object()) << r.raw;
    EXPECT_TRUE(r.body["error"]["code"].is_string()) << r.raw;
    EXPECT_TRUE(r.body["error"]["message"].is_string()) << r.raw;
}

httplib::Headers bearer(const std::string& ticket) { return {{"Authorization", "Bearer " + ticket}}; }

// Sends seven requests one after another on one connection. Their order is part of the test,
// because the log checks at the end find the fourth and the seventh request by line index.
TEST(HttpServer, APlayerGoesThroughEveryOperationAndTheLogNamesNoSecret) {
    ServerProcess server;
    ASSERT_GT(server.port(), 0) << server.firstLine();
    auto c = server.client();
    Reply in = toReply(c->Post("/v1/login", kLogin, "application/json"));
    ASSERT_EQ(in.status, 200) << in.raw;
    std::string ticket = in.body["session_ticket"], player = in.body["player_id"];
    EXPECT_EQ(toReply(c->Post("/v1/display-name", bearer(ticket), R"({"display_name": "Çağrı"})",
                              "application/json"))
                  .status,
              200);
    EXPECT_EQ(
        toReply(c->Post("/v1/statistics", bearer(ticket),
                        R"({"statistics": [{"name": "Velvet-Lark", "value": 1234}]})", "application/json"))
            .status,
        200);
    Reply board = toReply(c->Get("/v1/leaderboard/around?statistic=Velvet-Lark&max=10", bearer(ticket)));
    ASSERT_EQ(board.status, 200) << board.raw;
    // The account's id is known only at run time, so it is spliced between two raw literals.
    // Positions count from zero, and the sole player with a value stands at 0. The comparison is
    // between parsed JSON, so key order does not matter.
    EXPECT_EQ(board.body,
              json::parse(R"({"entries": [{"position": 0, "display_name": "Çağrı", "player_id": ")" + player +
                          R"(", "value": 1234}]})"));
    EXPECT_EQ(toReply(c->Get("/v1/health")).body, json({{"ok", true}}));
    Reply ad = toReply(c->Get("/v1/ads/tilefall-house-fullscreen-1"));
    EXPECT_EQ(ad.status, 200);
    EXPECT_TRUE(ad.body["creative"]["kind"].is_string()) << ad.raw;
    // The same path answered 200 above with a bearer header; without one it has to be a 401.
    expectJsonError(toReply(c->Get("/v1/leaderboard/around?statistic=Velvet-Lark")), 401);

    c.reset();  // an idle keep-alive connection would hold a worker until it times out
    EXPECT_EQ(server.child().stop(SIGTERM), 0);
    // Read after the process has ended, so that the line of the last request is in it.
    std::string log = server.child().output();
    EXPECT_EQ(log.find(ticket), std::string::npos);
    // A log that shortened the ticket would get past the search for the whole of it, so its first
    // 16 characters are looked for as well.
    EXPECT_EQ(log.find(ticket.substr(0, 16)), std::string::npos);
    EXPECT_EQ(log.find("device-http"), std::string::npos);
    std::vector<std::string> lines;
    std::stringstream ss(log);
    for (std::string l; std::getline(ss, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 8u) << log;
    EXPECT_EQ(lines[0], server.firstLine());
    // "METHOD /path STATUS 123us"
    for (size_t i = 1; i < lines.size(); ++i) {
        std::stringstream fields(lines[i]);
        std::string method, path, status, time, extra;
        fields >> method >> path >> status >> time;
        EXPECT_TRUE(method == "GET" || method == "POST") << lines[i];
        EXPECT_EQ(path.rfind("/v1/", 0), 0u) << lines[i];
        EXPECT_TRUE(status.size() == 3 && status.find_first_not_of("0123456789") == std::string::npos)
            << lines[i];
        // For "123us" the size is 5 and the first character that is not a digit is at 3, which is
        // 5 - 2. A size above 2 demands at least one digit before the unit.
        EXPECT_TRUE(time.size() > 2 && time.substr(time.size() - 2) == "us" &&
                    time.find_first_not_of("0123456789") == time.size() - 2)
            << lines[i];
        // Reading a fifth field has to fail, so nothing may follow the time.
        EXPECT_FALSE(fields >> extra) << lines[i];
    }
    // The request was sent with ?statistic=Velvet-Lark&max=10. The status coming straight after
    // the path shows that the query string is left out of the log.
    EXPECT_EQ(lines[4].rfind("GET /v1/leaderboard/around 200 ", 0), 0u) << lines[4];
    EXPECT_EQ(lines[7].rfind("GET /v1/leaderboard/around 401 ", 0), 0u) << lines[7];
}

// A paused Redis keeps a login unanswered while SIGTERM arrives, so the test can see that the
// server waits for it and still answers.
TEST(HttpServer, SigtermLetsTheRequestInFlightFinishAndExitsZero) {
    RedisServer redis;
    ServerProcess server({}, redis.address());
    ASSERT_GT(server.port(), 0) << server.firstLine();
    ASSERT_TRUE(redis.pause());  // holds the next request inside the service
    Reply slow;
    // The call blocks until Redis resumes, so it needs a thread of its own. The thread writes to
    // slow, which must not be read before the join.
    std::thread request(
        [&] { slow = toReply(server.client()->Post("/v1/login", kLogin, "application/json")); });
    // Gives the login time to reach the server; a signal that came first would find no request in
    // flight.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(server.child().pid(), SIGTERM);
    // Leaves the server time in which a premature exit would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(server.child().exited());
    // Has to come before the join, which would otherwise wait for an answer that the paused store
    // is holding up.
    redis.resume();
    request.join();
    EXPECT_EQ(slow.status, 200) << slow.raw;
    // The process was already told to stop above; what counts here is its exit status.
    EXPECT_EQ(server.child().stop(SIGTERM), 0);
}

TEST(HttpServer, TheHttpLayersOwnRefusalsKeepTheErrorShape) {
    // The two-second lifetime serves the last part of the test, where a ticket has to run out
    // while the test waits.
    ServerProcess server({"--ticket-lifetime", "2"});
    auto c = server.client();
    // 16 * 1024 + 1 is 16385 bytes, one more than the 16384 that are allowed.
    expectJsonError(toReply(c->Post("/v1/login", std::string(16 * 1024 + 1, ' '), "application/json")), 413);
    // 16184 spaces and the 88 bytes of the login make 16272, just under the limit. JSON permits
    // leading whitespace, so this is a valid login and not merely a body of permitted size.
    EXPECT_EQ(
        toReply(c->Post("/v1/login", std::string(16 * 1024 - 200, ' ') + kLogin, "application/json")).status,
        200);
    // Each body fails to parse in its own way: a string cut short, a lone brace, nothing, bytes
    // that are not UTF-8, a backslash x (the raw literal keeps it as text, and JSON has no such
    // escape), deep nesting, and a number beyond the range of a double. The 16000 brackets stay
    // below 16384, so the size limit does not answer first with a 413.
    for (const std::string& body :
         {std::string(R"({"custom_id": "device-http-00)"), std::string("{"), std::string(""),
          std::string("\xff\xfe{}"), std::string(R"({"custom_id": "device-http-\xC3\x28-00001"})"),
          std::string(20000, '[').substr(0, 16000), std::string(R"({"custom_id": 1e999999})")})
        expectJsonError(toReply(c->Post("/v1/login", body, "application/json")), 400);
    expectJsonError(toReply(c->Get("/nothing/here")), 404);
    // The path exists for POST, so the method is what is refused: 405 and not the 404 of an
    // unknown path.
    expectJsonError(toReply(c->Delete("/v1/login")), 405);

    // A ticket unused for its lifetime is refused.
    Reply in = toReply(c->Post("/v1/login", kLogin, "application/json"));
    std::string ticket = in.body["session_ticket"];
    EXPECT_EQ(toReply(c->Get("/v1/leaderboard/around?statistic=Velvet-Lark", bearer(ticket))).status, 200);
    // Slightly more than the lifetime of 2 seconds, counted from the ticket's last use just above.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    expectJsonError(toReply(c->Get("/v1/leaderboard/around?statistic=Velvet-Lark", bearer(ticket))), 401);
    c.reset();  // an idle keep-alive connection would hold a worker until it times out
    EXPECT_EQ(server.child().stop(SIGTERM), 0);
}

TEST(HttpServer, ClientAddressesAreRateLimited) {
    ServerProcess server({"--rate-limit-address", "0.5"});  // a burst of 1
    auto c = server.client();
    EXPECT_EQ(toReply(c->Get("/v1/health")).status, 200);
    // Has to follow the first request closely, as a bucket that had refilled would answer 200.
    expectJsonError(toReply(c->Get("/v1/health")), 429);
}

TEST(HttpServer, BehindATrustedProxyTheForwardedClientHasTheBucket) {
    // A burst of one per client address: a 200 shows a fresh bucket, a 429 one already used.
    struct Step {
        std::string forwardedFor;  // X-Forwarded-For fields, as sent
        int status;
    };
    const std::vector<Step> behindProxy = {
        {"X-Forwarded-For: 203.0.113.7\r\n", 200},
        {"X-Forwarded-For: 203.0.113.7\r\n", 429},
        {"X-Forwarded-For: 203.0.113.8\r\n", 200},
        // The right-most untrusted entry is the client; what it wrote to the left of it is its own
        // claim, believed by no one.
        {"X-Forwarded-For: 198.51.100.1, 203.0.113.9\r\n", 200},
        {"X-Forwarded-For: 198.51.100.1\r\n", 200},
        {"X-Forwarded-For: 203.0.113.9, 127.0.0.9\r\n", 429},  // through a second trusted hop
        {"X-Forwarded-For: 203.0.113.20\r\nX-Forwarded-For: 127.0.0.2\r\n", 200},
        {"X-Forwarded-For: 203.0.113.20\r\n", 429},
        {"X-Forwarded-For: [2001:db8::1]:4711\r\n", 200},
        {"X-Forwarded-For: 2001:db8::1\r\n", 429},
        {"", 200},                                     // the proxy's own request
        {"X-Forwarded-For: not-an-address\r\n", 429},  // unreadable: the proxy stands in
    };
    const std::vector<Step> withoutFlag = {
        {"X-Forwarded-For: 203.0.113.7\r\n", 200},
        {"X-Forwarded-For: 203.0.113.8\r\n", 429},  // the header is ignored: one peer, one bucket
    };
    const std::pair<std::vector<std::string>, const std::vector<Step>*> runs[] = {
        {{"--trusted-proxy", "10.0.0.0/8,127.0.0.0/8"}, &behindProxy},
        {{}, &withoutFlag},
    };
    for (const auto& [flags, steps] : runs) {
        std::vector<std::string> args = flags;
        args.insert(args.end(), {"--rate-limit-address", "0.5"});
        // A new server for each run, so that the buckets start full and the first run leaves
        // nothing behind for the second.
        ServerProcess server(args);
        RawConnection c(server.port());
        for (const Step& step : *steps) {
            // The header text goes out as written, which lets a step send the field twice or not
            // at all.
            c.send(rawRequest("GET", "/v1/health", "", step.forwardedFor));
            EXPECT_EQ(c.answer().status, step.status)
                << (flags.empty() ? "no proxy: " : "") << step.forwardedFor;
        }
    }
}

TEST(HttpServer, HttpsWithTheGivenCertificate) {
    TempDir dir;
    std::string cert = dir.file("cert.pem"), key = dir.file("key.pem");
    std::string cmd =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -addext "
        "subjectAltName=IP:127.0.0.1 -keyout " +
        key + " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "openssl could not make a test certificate";
    ServerProcess server({"--tls-cert", cert, "--tls-key", key});
    ASSERT_GT(server.port(), 0) << server.firstLine();
    httplib::SSLClient trusting("127.0.0.1", server.port());
    // The certificate is self-signed, so giving it as the authority is enough for verification to
    // succeed.
    trusting.set_ca_cert_path(cert.c_str());
    trusting.enable_server_certificate_verification(true);
    EXPECT_EQ(toReply(trusting.Get("/v1/health")).status, 200);
    httplib::SSLClient wary("127.0.0.1", server.port());
    wary.enable_server_certificate_verification(true);
    // No HTTP answer has the status 0: the handshake fails and the request gets no response.
    EXPECT_EQ(toReply(wary.Get("/v1/health")).status, 0);  // not signed by a known authority
    EXPECT_EQ(server.child().stop(SIGTERM), 0);
}

TEST(HttpServer, RefusedCommandLines) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        int exit;
    };
    // Exit status 2 goes with a command line refused as written, such as an IPv4 prefix longer
    // than 32 bits or a host name where a network is expected. Status 1 goes with options that
    // read well but name something that cannot be opened. In the last case the store is usable, so
    // the missing ads directory is the cause.
    const Case cases[] = {
        {{"--bogus"}, 2},
        {{"--listen", "nowhere"}, 2},
        {{"--tls-cert", "x.pem"}, 2},
        {{"--ad-fill-rate", "abc"}, 2},
        {{"--trusted-proxy", "10.0.0.0/33"}, 2},
        {{"--trusted-proxy", "balancer.internal"}, 2},
        {{"--listen", "127.0.0.1:0", "--store", "mongodb://x"}, 1},
        {{"--listen", "127.0.0.1:0", "--store", "redis://127.0.0.1:1"}, 1},
        {{"--listen", "127.0.0.1:0", "--store", "sqlite:" + dir.file("none/x.sqlite")}, 1},
        {{"--listen", "127.0.0.1:0", "--store", "sqlite:" + dir.file("a.sqlite"), "--ads-dir",
          dir.file("none")},
         1},
    };
    for (const auto& k : cases) {
        std::vector<std::string> argv{TILEFALL_SERVER_BINARY};
        argv.insert(argv.end(), k.args.begin(), k.args.end());
        Child child(argv);
        // No terminating signal is passed, because the server has to quit by itself. The fourth
        // argument goes into the message since the --store cases all begin with the same --listen.
        EXPECT_EQ(child.stop(0, 10), k.exit) << k.args[0] << " " << (k.args.size() > 3 ? k.args[3] : "");
    }
}

}  // namespace
}  // namespace tf::server::testing
