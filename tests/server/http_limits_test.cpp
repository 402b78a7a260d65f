// What the HTTP front does with clients that are slow, greedy, or unusual but legal: every case
// over raw loopback sockets into a real tilefall-server process.
#include "raw_http.h"
#include "server_process.h"

namespace tf::server::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The documented bounds of a request's head.
constexpr size_t kHeadBytes = 16 * 1024;
constexpr int kHeadFields = 100;

const std::string kLogin =
    R"({"custom_id": "device-limits-000000001", "create_account": true, "include_profile": true})";

void expectRefusal(const RawAnswer& a, int status, const std::string& code) {
    EXPECT_EQ(a.status, status) << a.head;
    json body = json::parse(a.body, nullptr, false);
    EXPECT_EQ(body["error"]["code"], code) << a.body;
    EXPECT_TRUE(body["error"]["message"].is_string()) << a.body;
}

std::string fields(int count, size_t valueBytes) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "X-F" + std::to_string(i) + ": " + std::string(valueBytes, 'v') + "\r\n";
    return out;
}

// Sends header lines for as long as the server takes them (at most `bytes`), from a thread of
// its own, so the answer can be read while the client is still sending.
class HeaderFlood {
public:
    HeaderFlood(RawConnection& c, size_t bytes)
        : thread_([&c, bytes, this] {
              if (!c.send("GET /v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n")) return;
              const std::string line = "X-Flood: " + std::string(1014, 'f') + "\r\n";
              std::string block;
              while (block.size() < 64 * 1024) block += line;
              while (sent_ < bytes && c.send(block)) sent_ += block.size();
          }) {}
    ~HeaderFlood() { thread_.join(); }
    size_t sent() const { return sent_; }

private:
    std::atomic<size_t> sent_{0};
    std::thread thread_;
};

TEST(HttpLimits, HeadsOverTheirBoundsAreRefusedWith431AndCostNoMemory) {
    ServerProcess server;
    ASSERT_GT(server.port(), 0) << server.firstLine();
    struct Case {
        const char* what;
        std::string extraFields;
        int status;
    };
    const Case cases[] = {
        {"one field past the byte bound", fields(1, kHeadBytes), 431},
        {"many fields past the byte bound", fields(40, 500), 431},
        {"one field past the count bound", fields(kHeadFields, 2) /* and Host */, 431},
        {"just within both bounds", fields(kHeadFields - 1, 100), 200},
    };
    for (const Case& k : cases) {
        RawConnection c(server.port());
        ASSERT_TRUE(c.connected());
        c.send(rawRequest("GET", "/v1/health", "", k.extraFields));
        RawAnswer a = c.answer();
        if (k.status == 431) {
            expectRefusal(a, 431, "headers_too_large");
            EXPECT_TRUE(c.closedByServer()) << k.what;
        } else {
            EXPECT_EQ(a.status, k.status) << k.what << ": " << a.head;
        }
    }

    // A client that never stops sending header lines is answered after the bound and cut off
    // soon after, long before it has sent 97 MiB; the process does not grow with what it sent.
    const long before = server.rssKiB();
    constexpr size_t kFlood = 97u << 20;
    RawConnection c(server.port());
    RawAnswer a;
    size_t sent = 0;
    {
        HeaderFlood flood(c, kFlood);
        a = c.answer(30);
        EXPECT_TRUE(c.closedByServer());
        ::shutdown(c.fd(), SHUT_RDWR);  // the flood's next send fails, if the reset has not come yet
        sent = flood.sent();
    }
    expectRefusal(a, 431, "headers_too_large");
    EXPECT_LT(sent, kFlood);
    EXPECT_LT(server.rssKiB() - before, 16 * 1024) << "KiB grown";
    EXPECT_EQ(server.child().stop(SIGTERM), 0);
}

TEST(HttpLimits, BodiesAreRefusedFromTheirDeclaredLengthBeforeAnyIsRead) {
    ServerProcess server;
    struct Case {
        const char* what;
        std::string head;  // a request head, and no body after it
    };
    const Case cases[] = {
        {"64 MiB", "POST /v1/login HTTP/1.1\r\nHost: x\r\nContent-Length: 67108864\r\n\r\n"},
        {"one byte over", "POST /v1/login HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                              std::to_string(kMaxBodyBytes + 1) + "\r\n\r\n"},
        {"asking to continue",
         "POST /v1/login HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: " +
             std::to_string(kMaxBodyBytes + 1) + "\r\n\r\n"},
    };
    for (const Case& k : cases) {
        RawConnection c(server.port());
        c.send(k.head);  // the body never comes: the answer cannot have waited for it
        RawAnswer a = c.answer();
        expectRefusal(a, 413, "payload_too_large");
        EXPECT_TRUE(c.closedByServer()) << k.what;
    }

    // A chunked body declares no length: it is refused when it grows past the bound.
    RawConnection c(server.port());
    std::string chunk(4096, ' ');
    std::string chunked = "POST /v1/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (size_t sent = 0; sent <= kMaxBodyBytes; sent += chunk.size()) chunked += "1000\r\n" + chunk + "\r\n";
    c.send(chunked);
    expectRefusal(c.answer(), 413, "payload_too_large");
    EXPECT_EQ(server.child().stop(SIGTERM), 0);
}

TEST(HttpLimits, PipelinedRequestsAreAllAnsweredInOrder) {
    ServerProcess server;
    RawConnection c(server.port());
    c.send(rawRequest("GET", "/v1/health") + rawRequest("POST", "/v1/login", kLogin) +
           rawRequest("GET", "/nowhere") + rawRequest("POST", "/v1/login", "{") +
           rawRequest("GET", "/v1/health", "", "Connection: close\r\n"));
    const int expected[] = {200, 200, 404, 400, 200};
    for (int status : expected) {
        RawAnswer a = c.answer();
        EXPECT_EQ(a.status, status) << a.head;
    }
    EXPECT_TRUE(c.closedByServer());  // after the answer to the request that asked for it
    EXPECT_EQ(server.child().stop(SIGTERM), 0);
    // The log shows them in the order they were sent.
    std::stringstream log(server.child().output());
    std::vector<std::string> lines;
    std::getline(log, lines.emplace_back());  // "listening on ..."
    for (std::string l; std::getline(log, l);) lines.push_back(l.substr(0, l.rfind(' ')));
    lines.erase(lines.begin());
    EXPECT_EQ(lines, (std::vector<std::string>{"GET /v1/health 200", "POST /v1/login 200", "GET /nowhere 404",
                                               "POST /v1/login 400", "GET /v1/health 200"}));
}

TEST(HttpLimits, AClientThatHalfClosesAfterSendingGetsItsAnswers) {
    ServerProcess server({"--rate-limit-address", "0"});
    constexpr int kClients = 20;
    for (int i = 0; i < kClients; ++i) {
        RawConnection c(server.port());
        // One request, or two pipelined, then no more sending: the answers still come.
        std::string requests = rawRequest("POST", "/v1/login", kLogin);
        if (i % 2) requests += rawRequest("GET", "/v1/health");
        c.send(requests);
        c.shutdownWrite();
        EXPECT_EQ(c.answer().status, 200) << "client " << i;
        if (i % 2) {
            EXPECT_EQ(c.answer().status, 200) << "client " << i;
        }
        EXPECT_TRUE(c.closedByServer()) << "client " << i;
    }
    EXPECT_EQ(server.child().stop(SIGTERM), 0);
}

TEST(HttpLimits, SlowAndIdleConnectionsAreClosedByTheirDeadlines) {
    // Each case uses one deadline short and the other long, so that only the short one can be
    // what closed the connection.
    struct Case {
        const char* what;
        std::vector<std::string> flags;
        std::string before;   // sent at once
        bool answered;        // what was sent at once is a whole request
        std::string trickle;  // then one byte every 50 ms, for as long as the connection lasts
    };
    const std::string head = "POST /v1/login HTTP/1.1\r\nHost: x\r\nContent-Length: 16000\r\n\r\n";
    const Case cases[] = {
        {"idle, never a byte", {"--idle-timeout", "1", "--request-timeout", "600"}, "", false, ""},
        {"idle after an answer",
         {"--idle-timeout", "1", "--request-timeout", "600"},
         rawRequest("GET", "/v1/health"),
         true,
         ""},
        {"a head trickling in",
         {"--idle-timeout", "600", "--request-timeout", "1"},
         "GET /v1/health HTTP/1.1\r\n",
         false,
         std::string(100000, 'x')},
        {"a body trickling in",
         {"--idle-timeout", "600", "--request-timeout", "1"},
         head,
         false,
         std::string(16000, ' ')},
    };
    for (const Case& k : cases) {
        ServerProcess server(k.flags);
        RawConnection c(server.port());
        ASSERT_TRUE(c.connected()) << k.what;
        c.send(k.before);
        if (k.answered) {
            EXPECT_EQ(c.answer().status, 200) << k.what;
        }
        std::atomic<bool> done{false};
        std::thread trickler([&] {
            for (char ch : k.trickle) {
                if (done || !c.send(std::string(1, ch))) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        // Far short of the long deadline, and of the trickle's length.
        EXPECT_TRUE(c.closedByServer(120)) << k.what;
        done = true;
        ::shutdown(c.fd(), SHUT_RDWR);
        trickler.join();
        // The server still serves others.
        auto other = server.client();
        EXPECT_EQ(toReply(other->Get("/v1/health")).status, 200) << k.what;
        other.reset();
        EXPECT_EQ(server.child().stop(SIGTERM), 0) << k.what;
    }
}

TEST(HttpLimits, SigtermClosesIdleConnectionsAndCutsTricklersAfterTheDrain) {
    // Without the cut the trickler would hold the process for its full request deadline.
    ServerProcess server({"--idle-timeout", "600", "--request-timeout", "600"});
    RawConnection idle(server.port()), answered(server.port()), trickler(server.port());
    answered.send(rawRequest("GET", "/v1/health"));
    ASSERT_EQ(answered.answer().status, 200);
    trickler.send("GET /v1/health HTTP/1.1\r\n");
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        while (!done && trickler.send("x")) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // every connection is accepted by now
    const auto signalled = Clock::now();
    ::kill(server.child().pid(), SIGTERM);
    EXPECT_TRUE(idle.closedByServer(60));
    EXPECT_TRUE(answered.closedByServer(60));
    EXPECT_EQ(server.child().stop(0, 120), 0);
    const double took = std::chrono::duration<double>(Clock::now() - signalled).count();
    EXPECT_TRUE(trickler.closedByServer(5));
    done = true;
    ::shutdown(trickler.fd(), SHUT_RDWR);
    trickle.join();
    // The drain bound is 5 s; the trickler's own deadline is 600 s.
    EXPECT_GE(took, 4.5) << "the trickler was cut before its drain time";
    EXPECT_LT(took, 300) << "the trickler held the process";
}

}  // namespace
}  // namespace tf::server::testing
