// A bounded fuzz run over loopback: mutated versions of every request a game sends, plus raw
// garbage on the socket. The server must answer every request with well-formed JSON (or 204),
// stay up, and keep its memory bounded.
#include <netinet/in.h>
#include <sys/socket.h>

#include <random>

#include "server_process.h"

namespace tf::server::testing {
namespace {

// On the client path an empty body is sent as it is, without being mutated, and path carries the
// query string, so mutating the path also reaches the query parameters.
struct Seed {
    std::string method, path, body;
};

// Every random choice of the run, the test's own included, draws from this one engine, so adding
// or reordering a pick changes everything that follows for a given seed.
class Mutator {
public:
    explicit Mutator(unsigned seed) : rng_(seed) {}
    // Applies one to four edits, each to the result of the one before, so the string can become
    // empty midway; that is why each case checks for empty before it picks an index. The result
    // may be empty too. Draws 8 and 9 both land in default, which makes repeating a slice twice as
    // likely as any other edit.
    std::string mutate(std::string s) {
        int edits = pick(1, 4);
        for (int e = 0; e < edits; ++e) {
            switch (pick(0, 9)) {
                case 0:
                    if (!s.empty()) s[pickIndex(s)] = static_cast<char>(pick(0, 255));
                    break;
                case 1:
                    if (!s.empty()) s.erase(pickIndex(s), static_cast<size_t>(pick(1, 8)));
                    break;
                case 2:
                    s.insert(s.empty() ? 0 : pickIndex(s), token());
                    break;
                case 3:
                    // The index is below the size, so at least one byte goes, and possibly all of
                    // them.
                    if (!s.empty()) s.resize(pickIndex(s));
                    break;  // truncated
                case 4:
                    // The cap keeps repeated doubling from exploding: 50 bytes become 100, but
                    // 5000 become 7000.
                    s += s.substr(0, std::min<size_t>(s.size(), 2000));
                    break;
                case 5:
                    replaceNumber(s);
                    break;
                case 6:
                    if (!s.empty())
                        s.insert(pickIndex(s), std::string(static_cast<size_t>(pick(1, 3000)),
                                                           static_cast<char>(pick(32, 126))));
                    break;
                case 7:
                    // Up to 40 unclosed brackets of one kind, to push the JSON parser into
                    // nesting.
                    s.insert(s.empty() ? 0 : pickIndex(s),
                             std::string(static_cast<size_t>(pick(1, 40)), "[{"[pick(0, 1)]));
                    break;
                default:
                    if (!s.empty()) {
                        size_t i = pickIndex(s);
                        // Doubles a slice in place: "abcdef" with i = 2 and length 2 becomes
                        // "abcdcdef". substr clamps at the end of the string and returns a copy,
                        // so the insert does not read from what it is changing.
                        s.insert(i, s.substr(i, static_cast<size_t>(pick(1, 30))));
                    }
                    break;
            }
        }
        return s;
    }
    // Both ends are inclusive, and lo must not exceed hi.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

private:
    // s must not be empty: size() - 1 would wrap round to the largest size_t.
    size_t pickIndex(const std::string& s) {
        return std::uniform_int_distribution<size_t>(0, s.size() - 1)(rng_);
    }
    std::string token() {
        static const char* tokens[] = {"\"",
                                       "\\",
                                       "\\u0000",
                                       "\\ud800",
                                       "\xC3",
                                       "\xF4\x90\x80\x80",
                                       "\xED\xA0\x80",
                                       "null",
                                       "true",
                                       "-",
                                       "1e308",
                                       "99999999999999999999999",
                                       "-2147483649",
                                       "2147483647",
                                       "'; DROP TABLE accounts;--",
                                       "{\"a\":",
                                       "]",
                                       "}",
                                       ",",
                                       ":",
                                       "%00",
                                       "%2F..%2F",
                                       "\r\n",
                                       "\x7f",
                                       "Zoë",
                                       "\xEF\xBB\xBF"};
        return tokens[pick(0, static_cast<int>(std::size(tokens)) - 1)];
    }
    // Changes only the first run of digits and leaves the string alone if there is none. In
    // "/v1/health" that is the version, giving for example "/v-1/health"; in the statistics body
    // it is 1234.
    void replaceNumber(std::string& s) {
        static const char* numbers[] = {"-1",  "0",  "2147483648",           "1e400",
                                        "1.5", "-0", "18446744073709551616", "0x7f"};
        for (size_t i = 0; i < s.size(); ++i)
            if (s[i] >= '0' && s[i] <= '9') {
                size_t j = i;
                while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
                // The 7 is the last index of numbers and must change with the table, unlike in
                // token(), which takes its range from the array.
                s.replace(i, j - i, numbers[pick(0, 7)]);
                return;
            }
    }
    std::mt19937 rng_;
};

// Goes round the HTTP client, which would not send such bytes. The answer is read and thrown away:
// only the server's survival matters here, and the end of the test checks that.
void sendRaw(int port, const std::string& bytes) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    // 200 ms for each recv, so a server that keeps silent cannot stall the run.
    timeval tv{0, 200000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        char buf[512];
        // Ends on a close (0) as well as on a timeout or reset (-1).
        while (::recv(fd, buf, sizeof buf, 0) > 0) {
        }
    }
    ::close(fd);
}

TEST(HttpFuzz, MutatedRequestsAlwaysGetWellFormedAnswersAndMemoryStaysBounded) {
    ServerProcess server({"--rate-limit-address", "0", "--rate-limit-ticket", "0"});
    ASSERT_GT(server.port(), 0) << server.firstLine();
    auto c = server.client();
    Reply in = toReply(c->Post(
        "/v1/login", R"({"custom_id": "device-fuzz-00000001", "create_account": true})", "application/json"));
    ASSERT_EQ(in.status, 200) << in.raw;
    const std::string ticket = in.body["session_ticket"];
    const std::vector<Seed> seeds = {
        {"POST", "/v1/login",
         R"({"custom_id": "device-fuzz-00000001", "create_account": true, "include_profile": true})"},
        {"POST", "/v1/display-name", R"({"display_name": "Fuzzy Zoë"})"},
        {"POST", "/v1/statistics", R"({"statistics": [{"name": "Velvet-Lark", "value": 1234}]})"},
        {"GET", "/v1/leaderboard/around?statistic=Velvet-Lark&max=10", ""},
        {"GET", "/v1/ads/tilefall-house-banner-1", ""},
        {"GET", "/v1/health", ""},
    };
    // cpp-httplib reads a Range header with a regular expression; a long one must not hurt.
    std::string range = "bytes=0-0";
    while (range.size() < 8000) range += ",0-0";
    EXPECT_EQ(toReply(c->Get("/v1/health", {{"Range", range}})).body, json({{"ok", true}}));
    // Taken after the login and the long Range request, so their memory is not counted as growth.
    const long rssStart = server.rssKiB();
    // The failure messages print the seed; setting TF_FUZZ_SEED to it repeats the same choices.
    unsigned seed = 20261223;
    if (const char* s = std::getenv("TF_FUZZ_SEED")) seed = static_cast<unsigned>(std::stoul(s));
    Mutator m(seed);
    int sent = 0, answered = 0, malformed = 0;
    auto until =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::getenv("TF_FUZZ_TRACE") ? 20 : 3);
    // Whichever bound comes first ends the run, so a slow machine sends fewer requests; the check
    // on answers is therefore a ratio.
    while (sent < (std::getenv("TF_FUZZ_TRACE") ? 20000 : 4000) && std::chrono::steady_clock::now() < until) {
        const Seed& s = seeds[static_cast<size_t>(m.pick(0, static_cast<int>(seeds.size()) - 1))];
        ++sent;
        if (std::getenv("TF_FUZZ_TRACE") && sent % 500 == 0)
            std::cout << sent << " rss " << server.rssKiB() << "\n";
        if (m.pick(0, 49) == 0) {  // raw bytes, not even HTTP
            // About one in 50. These count as sent but never as answered.
            sendRaw(server.port(),
                    m.mutate(s.method + " " + s.path + " HTTP/1.1\r\nHost: x\r\n\r\n" + s.body));
            continue;
        }
        std::string path = m.pick(0, 3) == 0 ? m.mutate(s.path) : s.path;
        // A body that is not empty is mutated five times in six, while the path is mutated once in
        // four and the authorization once in six, so many requests get past routing and the ticket
        // check to the body parser.
        std::string body = s.body.empty() || m.pick(0, 5) == 0 ? s.body : m.mutate(s.body);
        std::string auth = m.pick(0, 5) == 0 ? m.mutate("Bearer " + ticket) : "Bearer " + ticket;
        httplib::Headers h;
        // httplib refuses to send header values with line breaks; those go out raw instead.
        if (auth.find_first_of("\r\n") == std::string::npos) h.emplace("Authorization", auth);
        // Such a path would break the request line, so a plain one like "/37" takes its place.
        if (path.empty() || path[0] != '/' || path.find_first_of(" \r\n") != std::string::npos)
            path = "/" + std::to_string(sent);
        // c_str() ends the path at its first NUL byte, so a mutated path may go out shorter than
        // the one printed in a failure.
        httplib::Result r =
            s.method == "GET" ? c->Get(path.c_str(), h) : c->Post(path.c_str(), h, body, "application/json");
        if (!r) {
            c = server.client();  // the server may close a connection after a broken request
            continue;
        }
        ++answered;
        if (r->status == 204) continue;
        // The public page answers in HTML, always under its script-forbidding policy.
        if (r->get_header_value("Content-Type").rfind("text/html", 0) == 0) {
            if (r->get_header_value("Content-Security-Policy").find("default-src 'none'") ==
                std::string::npos) {
                ++malformed;
                ADD_FAILURE() << "a page without its policy for " << path;
            }
            continue;
        }
        json j = json::parse(r->body, nullptr, false);
        // An error status must carry an "error" member; for other statuses any JSON object will
        // do.
        if (j.is_discarded() || !j.is_object() || (r->status >= 400 && !j.contains("error"))) {
            ++malformed;
            ADD_FAILURE() << "status " << r->status << " body " << r->body.substr(0, 200) << " for " << path;
            // Ends the whole run, so a badly broken server does not flood the log.
            if (malformed > 5) break;
        }
    }
    // Without this, a server that dropped nearly every connection would pass, since only answers
    // are checked for form.
    EXPECT_GT(answered, sent / 2) << "seed " << seed;
    EXPECT_EQ(malformed, 0) << "seed " << seed;
    EXPECT_FALSE(server.child().exited()) << "seed " << seed;
    // A new client, because the last request may have left c's connection broken.
    EXPECT_EQ(toReply(server.client()->Get("/v1/health")).status, 200);
    const long rssEnd = server.rssKiB();
    // The bound is 64 MiB, as both readings are in KiB.
    EXPECT_LT(rssEnd - rssStart, 64 * 1024) << "RSS grew from " << rssStart << " to " << rssEnd << " KiB";
    c.reset();  // an idle keep-alive connection would hold a worker until it times out
    EXPECT_EQ(server.child().stop(SIGTERM), 0);
    std::cout << "fuzz: seed=" << seed << " sent=" << sent << " answered=" << answered
              << " rss_kib=" << rssStart << "->" << rssEnd << "\n";
}

}  // namespace
}  // namespace tf::server::testing
