// tilefall-server --bench: the leaderboard under load, over loopback HTTP through the real
// server code. Seeds N players (a bulk path per engine), then C simulated players, each phase for
// a fixed time:
//   phase "players": rounds of log in -> statistic -> around, each a fresh log-in;
//   phase "around":  logged in once, around-player reads back to back.
// For Redis the around phase alternates short rounds of the service's reads with rounds of the
// same script sent straight to Redis by C hiredis clients, so both see the machine as it is then.
#include "bench/bench.h"

#include <arpa/inet.h>
#include <hiredis.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "http/http_server.h"
#include "service.h"
#include "storage.h"

namespace tf::server {
namespace {

using Clock = std::chrono::steady_clock;

Clock::duration span(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

struct Options {
    std::string engine = "sqlite", store;
    long players = 10000;
    int clients = 64;
    double seconds = 20;  // per phase
    std::string statistic = "Velvet-Lark";
};

// Results of one operation on one client thread. ms holds successful calls only; a failed call
// adds to failures and leaves no time behind.
struct Latencies {
    std::vector<double> ms;
    long failures = 0;
};

std::mutex reasonMutex;
std::string firstFailure;
// Keeps the first failure of the whole run, since one cause usually repeats thousands of times.
// Client threads call it at the same moment, hence the lock. A result without a response gives the
// transport error; otherwise the status and at most 120 characters of the body are kept.
void noteFailure(const httplib::Result& r) {
    std::lock_guard lock(reasonMutex);
    if (!firstFailure.empty()) return;
    firstFailure = r ? "status " + std::to_string(r->status) + " " + r->body.substr(0, 120)
                     : "no answer: " + httplib::to_string(r.error());
}

struct Summary {
    long count = 0, failures = 0;
    double perSecond = 0, p50 = 0, p99 = 0, max = 0;
};

// The latencies of one kind of request (every `ops`-th entry from `op`), over `wallSeconds`.
Summary summarise(const std::vector<Latencies>& perThread, size_t op, double wallSeconds, size_t ops) {
    std::vector<double> all;
    Summary s;
    for (size_t t = op; t < perThread.size(); t += ops) {
        all.insert(all.end(), perThread[t].ms.begin(), perThread[t].ms.end());
        s.failures += perThread[t].failures;
    }
    std::sort(all.begin(), all.end());
    s.count = static_cast<long>(all.size());
    s.perSecond = wallSeconds > 0 ? static_cast<double>(all.size()) / wallSeconds : 0;
    auto at = [&](double q) {
        return all.empty()
                   ? 0.0
                   : all[std::min(all.size() - 1, static_cast<size_t>(q * static_cast<double>(all.size())))];
    };
    s.p50 = at(0.50);
    s.p99 = at(0.99);
    s.max = all.empty() ? 0 : all.back();
    return s;
}

void print(const std::string& phase, const std::string& what, const Summary& s) {
    std::printf(
        "  %-8s %-17s count=%-8ld per_s=%-9.0f p50_ms=%-7.3f p99_ms=%-7.3f max_ms=%-8.3f failures=%ld\n",
        phase.c_str(), what.c_str(), s.count, s.perSecond, s.p50, s.p99, s.max, s.failures);
}

// This process's CPU time so far, user and system, in seconds: the service and its simulated
// players together, on every thread.
double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// Four zeros and twelve padded digits give a fixed width of 16: player 42 becomes
// "0000000000000042".
std::string playerId(long i) {
    char b[32];
    std::snprintf(b, sizeof b, "0000%012ld", i);  // redis-benchmark's __rand_int__ is 12 digits
    return b;
}
std::string customId(long i) {
    char b[40];
    std::snprintf(b, sizeof b, "bench-player-%012ld", i);
    return b;
}

// A private redis-server for the run, gone at the end.
struct PrivateRedis {
    pid_t pid = -1;
    int port = 0;
    explicit PrivateRedis(int p) : port(p) {
        pid_t parent = getpid();
        pid = fork();
        if (pid == 0) {
            // A session of its own, as a store on its own host: where the kernel shares CPU time
            // out per session (autogroup), the bench's own client and server threads would
            // otherwise take Redis's share. It goes when the bench goes, however that ends.
            setsid();
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            freopen("/dev/null", "w", stdout);
            // No I/O threads: Redis's main thread spins while it waits for them, and on a machine
            // with more runnable threads than cores that waiting costs more than the threads save.
            execlp("redis-server", "redis-server", "--port", std::to_string(port).c_str(), "--bind",
                   "127.0.0.1", "--save", "", "--appendonly", "no", "--dir", "/tmp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~PrivateRedis() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Binds to port 0 on loopback, which makes the kernel choose a free port, and reads the choice
// back with getsockname(). The socket is closed before returning so that redis-server can bind the
// number. The result is 0 when binding fails.
int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// A Redis that was forked a moment ago may not be listening yet, so an unavailable store is tried
// again every 20 ms. The error is passed on at the 102nd failure, after about 2 seconds of
// sleeping. Other exceptions leave at once.
std::unique_ptr<Storage> openWithRetry(const std::string& where) {
    for (int i = 0;; ++i) {
        try {
            return openStorage(where);
        } catch (const StorageUnavailable&) {
            if (i > 100) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}

// A session for redis-benchmark: its __rand_int__ (12 digits) picks one of these selectors.
std::string benchSelector(long i) {
    char b[40];
    // The fixed zeros must stay the same as those before __rand_int__ in the session key that
    // runBench() passes to redis-benchmark, or its reads would find no session.
    std::snprintf(b, sizeof b, "00000000000000000000%012ld", i);
    return b;
}

// C hiredis clients sending the one command an around read costs the store (the around script,
// session and window), each for the session of its own seeded player: the store's own pace.
class RawRedisReaders {
public:
    RawRedisReaders(int port, int clients, const std::string& statistic) : statistic_(statistic) {
        for (int i = 0; i < clients; ++i) {
            redisContext* c = redisConnect("127.0.0.1", port);
            if (!c || c->err) throw std::runtime_error("raw redis: cannot connect");
            contexts_.push_back(c);
        }
    }
    ~RawRedisReaders() {
        for (auto* c : contexts_) redisFree(c);
    }
    // One round: every client reads back to back until `until`; latencies go to lat[client].
    void round(Clock::time_point until, std::vector<Latencies>& lat) {
        std::vector<std::thread> threads;
        const std::string sha = redisAroundScriptSha(), board = "lb:{" + statistic_ + "}",
                          members = "lbm:{" + statistic_ + "}";
        for (size_t i = 0; i < contexts_.size(); ++i)
            threads.emplace_back([&, i] {
                const std::string session = "session:" + benchSelector(static_cast<long>(i));
                const char* argv[] = {"EVALSHA",     sha.c_str(),     "3", session.c_str(),
                                      board.c_str(), members.c_str(), "10"};
                while (Clock::now() < until) {
                    auto a = Clock::now();
                    auto* r = static_cast<redisReply*>(redisCommandArgv(contexts_[i], 7, argv, nullptr));
                    bool ok = r && r->type == REDIS_REPLY_ARRAY && r->elements == 3;
                    if (r) freeReplyObject(r);
                    if (ok)
                        lat[i].ms.push_back(
                            std::chrono::duration<double, std::milli>(Clock::now() - a).count());
                    else
                        ++lat[i].failures;
                    if (!r) break;  // the connection is gone
                }
            });
        for (auto& t : threads) t.join();
    }

private:
    std::string statistic_;
    std::vector<redisContext*> contexts_;
};

}  // namespace

int runBench(const std::vector<std::string>& args) {
    Options o;
    try {
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& f = args[i];
            auto value = [&]() -> std::string {
                if (i + 1 >= args.size()) throw std::invalid_argument(f + " needs a value");
                return args[++i];
            };
            if (f == "--bench")
                continue;
            else if (f == "--engine")
                o.engine = value();
            else if (f == "--store")
                o.store = value();
            else if (f == "--players")
                o.players = std::stol(value());
            else if (f == "--clients")
                o.clients = std::stoi(value());
            else if (f == "--seconds")
                o.seconds = std::stod(value());
            else
                throw std::invalid_argument("unknown bench option " + f);
        }
        if (o.engine != "sqlite" && o.engine != "redis")
            throw std::invalid_argument("--engine is sqlite or redis");
        if (o.players < 1 || o.clients < 1 || o.seconds <= 0)
            throw std::invalid_argument("counts must be positive");
    } catch (const std::exception& e) {
        std::cerr << "tilefall-server --bench: " << e.what() << "\n";
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<PrivateRedis> redis;
    std::filesystem::path tempDir;
    int redisPort = 0;
    if (o.store.empty()) {
        if (o.engine == "redis") {
            redisPort = freePort();
            redis = std::make_unique<PrivateRedis>(redisPort);
            o.store = "redis://127.0.0.1:" + std::to_string(redisPort);
        } else {
            std::string tmpl = (std::filesystem::temp_directory_path() / "tilefall-bench-XXXXXX").string();
            if (!mkdtemp(tmpl.data())) return 1;
            tempDir = tmpl;
            o.store = "sqlite:" + (tempDir / "bench.sqlite").string();
        }
    } else if (o.store.rfind("redis://", 0) == 0) {
        redisPort = std::stoi(o.store.substr(o.store.rfind(':') + 1));
    }

    int status = 0;
    try {
        std::printf("bench leaderboard: engine=%s store=%s players=%ld clients=%d (%.0f s a phase)\n",
                    o.engine.c_str(), o.store.c_str(), o.players, o.clients, o.seconds);
        auto storage = openWithRetry(o.store);
        auto t0 = Clock::now();
        std::mt19937_64 rng(7);
        std::vector<std::int64_t> values(static_cast<size_t>(o.players));
        for (long from = 0; from < o.players; from += 10000) {
            std::vector<SeedPlayer> batch;
            for (long i = from; i < std::min(o.players, from + 10000); ++i) {
                values[static_cast<size_t>(i)] = static_cast<std::int64_t>(rng() % 1000000);
                batch.push_back({customId(i), playerId(i), "Player " + std::to_string(i),
                                 values[static_cast<size_t>(i)]});
            }
            storage->seed(o.statistic, batch);
        }
        double seedSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
        std::printf("  seeded %ld players in %.2f s\n", o.players, seedSeconds);
        // As many sessions as simulated players, for the raw reads of the same kind: a set of C
        // players, each read again and again. No ticket opens them.
        const long rawSessions = std::min<long>(o.clients, o.players);
        if (o.engine == "redis") {
            auto expires = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch() + std::chrono::hours(1))
                               .count();
            for (long i = 0; i < rawSessions; ++i)
                storage->putSession(benchSelector(i), Session{playerId(i), std::string(64, '-'), expires});
        }

        ServiceConfig config;
        config.statistics = {o.statistic};
        config.addressRequestsPerSecond = 0;  // every simulated player comes from 127.0.0.1
        config.ticketRequestsPerSecond = 0;
        Service service(std::move(storage), config);
        std::FILE* devnull = std::fopen("/dev/null", "w");
        HttpOptions http;
        http.port = 0;
        http.threads = o.clients + 8;  // no simulated player ever waits for a handler
        http.log = devnull;
        HttpServer server(service, http);
        int port = server.bind();
        std::thread serving([&] { server.run(); });

        const std::string auth = "Authorization";
        auto login = [&](httplib::Client& c, long who, std::string* ticket) {
            auto r = c.Post(
                "/v1/login",
                "{\"custom_id\":\"" + customId(who) + "\",\"create_account\":true,\"include_profile\":true}",
                "application/json");
            if (!r || r->status != 200) {
                noteFailure(r);
                return false;
            }
            auto j = nlohmann::json::parse(r->body, nullptr, false);
            if (!j.is_object() || !j.contains("session_ticket")) return false;
            *ticket = j["session_ticket"];
            return true;
        };
        const std::string aroundPath = "/v1/leaderboard/around?statistic=" + o.statistic + "&max=10";

        // One client per simulated player, kept from round to round.
        std::vector<std::unique_ptr<httplib::Client>> clients;
        for (int t = 0; t < o.clients; ++t) {
            auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
            c->set_keep_alive(true);
            c->set_tcp_nodelay(true);
            c->set_read_timeout(5, 0);
            clients.push_back(std::move(c));
        }
        auto aroundRead = [&](httplib::Client& c, const std::string& ticket) {
            auto res = c.Get(aroundPath.c_str(), httplib::Headers{{auth, "Bearer " + ticket}});
            if (!res || res->status != 200) noteFailure(res);
            return res && res->status == 200 && res->body.find("\"entries\"") != std::string::npos;
        };
        auto elapsed = [](Clock::time_point since) {
            return std::chrono::duration<double>(Clock::now() - since).count();
        };

        // Phase "players": each round a fresh log-in, a higher value, the window around it.
        std::vector<Latencies> lat(static_cast<size_t>(o.clients) * 3);
        double playersWall = 0;
        {
            const auto start = Clock::now();
            const auto until = start + span(o.seconds);
            std::vector<std::thread> threads;
            for (int t = 0; t < o.clients; ++t)
                threads.emplace_back([&, t] {
                    httplib::Client& c = *clients[static_cast<size_t>(t)];
                    std::mt19937_64 r(static_cast<unsigned long>(t) * 7919 + 1);
                    auto timed = [&](size_t op, auto&& call) {
                        auto a = Clock::now();
                        bool ok = call();
                        auto& l = lat[static_cast<size_t>(t) * 3 + op];
                        if (ok)
                            l.ms.push_back(
                                std::chrono::duration<double, std::milli>(Clock::now() - a).count());
                        else
                            ++l.failures;
                        return ok;
                    };
                    std::string ticket;
                    while (Clock::now() < until) {
                        long who = static_cast<long>(r() % static_cast<unsigned long>(o.players));
                        if (!timed(0, [&] { return login(c, who, &ticket); })) continue;
                        std::int64_t v =
                            values[static_cast<size_t>(who)] + static_cast<std::int64_t>(r() % 1000);
                        timed(1, [&] {
                            auto res = c.Post("/v1/statistics", httplib::Headers{{auth, "Bearer " + ticket}},
                                              "{\"statistics\":[{\"name\":\"" + o.statistic +
                                                  "\",\"value\":" + std::to_string(v) + "}]}",
                                              "application/json");
                            if (!res || res->status != 200) noteFailure(res);
                            return res && res->status == 200;
                        });
                        timed(2, [&] { return aroundRead(c, ticket); });
                    }
                });
            for (auto& th : threads) th.join();
            playersWall = elapsed(start);
        }
        Summary logins = summarise(lat, 0, playersWall, 3), updates = summarise(lat, 1, playersWall, 3),
                reads = summarise(lat, 2, playersWall, 3);
        print("players", "login", logins);
        print("players", "statistic", updates);
        print("players", "around", reads);
        const double roundsPerSecond = static_cast<double>(reads.count) / playersWall;
        std::printf(
            "  players  rounds            count=%-8ld per_s=%-9.0f (3 requests each: %.0f requests/s)\n",
            reads.count, roundsPerSecond, 3 * roundsPerSecond);

        // Phase "around": logged in once, reads back to back; on Redis in rounds that alternate
        // with the raw script, until each side has had the phase's time.
        std::vector<std::string> tickets(static_cast<size_t>(o.clients));
        long failures = logins.failures + updates.failures + reads.failures;
        for (int t = 0; t < o.clients; ++t) {
            long who = static_cast<long>(std::mt19937_64(static_cast<unsigned long>(t) * 7919 + 2)() %
                                         static_cast<unsigned long>(o.players));
            if (!login(*clients[static_cast<size_t>(t)], who, &tickets[static_cast<size_t>(t)])) ++failures;
        }
        std::unique_ptr<RawRedisReaders> raw;
        if (o.engine == "redis")
            raw = std::make_unique<RawRedisReaders>(redisPort, static_cast<int>(rawSessions), o.statistic);
        const double roundSeconds = raw ? std::min(o.seconds, 2.0) : o.seconds;
        std::vector<Latencies> serviceLat(static_cast<size_t>(o.clients)),
            rawLat(static_cast<size_t>(rawSessions));
        double serviceTime = 0, rawTime = 0, serviceCpu = 0;
        while (serviceTime < o.seconds - 1e-9) {
            const double slice = std::min(roundSeconds, o.seconds - serviceTime);
            auto start = Clock::now();
            const double cpuBefore = processCpuSeconds();
            const auto until = start + span(slice);
            std::vector<std::thread> threads;
            for (int t = 0; t < o.clients; ++t)
                threads.emplace_back([&, t] {
                    httplib::Client& c = *clients[static_cast<size_t>(t)];
                    auto& l = serviceLat[static_cast<size_t>(t)];
                    if (tickets[static_cast<size_t>(t)].empty()) return;
                    while (Clock::now() < until) {
                        auto a = Clock::now();
                        if (aroundRead(c, tickets[static_cast<size_t>(t)]))
                            l.ms.push_back(
                                std::chrono::duration<double, std::milli>(Clock::now() - a).count());
                        else
                            ++l.failures;
                    }
                });
            for (auto& th : threads) th.join();
            serviceTime += elapsed(start);
            serviceCpu += processCpuSeconds() - cpuBefore;
            if (raw) {
                start = Clock::now();
                raw->round(start + span(slice), rawLat);
                rawTime += elapsed(start);
            }
        }
        server.stop();
        serving.join();
        std::fclose(devnull);

        Summary around = summarise(serviceLat, 0, serviceTime, 1);
        print("around", "service reads", around);
        failures += around.failures;
        // What a read costs whatever else the machine runs: the service's time and its players'
        // (both in this process; Redis's own time is not in it).
        const double cpuMsPerRead =
            around.count > 0 ? 1000 * serviceCpu / static_cast<double>(around.count) : 0;
        std::printf("  around   cpu per read      ms=%.3f (user+system of this process, players included)\n",
                    cpuMsPerRead);
        std::string rawReads = "na", rawP99 = "na", ratio = "na";
        if (raw) {
            Summary r = summarise(rawLat, 0, rawTime, 1);
            print("around", "raw redis reads", r);
            failures += r.failures;
            char b[32];
            std::snprintf(b, sizeof b, "%.0f", r.perSecond);
            rawReads = b;
            std::snprintf(b, sizeof b, "%.3f", r.p99);
            rawP99 = b;
            if (r.perSecond > 0) {
                std::snprintf(b, sizeof b, "%.3f", around.perSecond / r.perSecond);
                ratio = b;
            } else {
                ++failures;
            }
        }
        if (!firstFailure.empty()) std::printf("  first failure: %s\n", firstFailure.c_str());
        std::printf(
            "bench: name=leaderboard engine=%s players=%ld clients=%d phase_s=%.0f around_reads_per_s=%.0f "
            "around_p99_ms=%.3f raw_redis_reads_per_s=%s raw_redis_p99_ms=%s around_to_raw_redis=%s "
            "player_rounds_per_s=%.0f around_cpu_ms_per_read=%.3f failures=%ld\n",
            o.engine.c_str(), o.players, o.clients, o.seconds, around.perSecond, around.p99, rawReads.c_str(),
            rawP99.c_str(), ratio.c_str(), roundsPerSecond, cpuMsPerRead, failures);
        status = failures == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "tilefall-server --bench: " << e.what() << "\n";
        status = 1;
    }
    redis.reset();
    if (!tempDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempDir, ec);
    }
    return status;
}

}  // namespace tf::server
