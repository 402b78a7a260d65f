// tilefall-server --bench: the leaderboard under load, over loopback HTTP through the real
// server code. Seeds N players (a bulk path per engine), then C simulated players:
//   phase "players": log in -> statistic -> around, each a fresh log-in;
//   phase "around":  logged in once, around-player reads back to back.
// Both phases are bounded by a request count and by time. For Redis it then runs
// redis-benchmark for the commands one around read costs the store and prints the ratio.
#include "bench/bench.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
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

struct Options {
    std::string engine = "sqlite", store;
    long players = 10000;
    int clients = 64;
    double seconds = 15;    // per phase
    long requests = 60000;  // per phase
    std::string statistic = "Velvet-Lark";
};

struct Latencies {
    std::vector<double> ms;
    long failures = 0;
};

std::mutex reasonMutex;
std::string firstFailure;
void noteFailure(const httplib::Result& r) {
    std::lock_guard lock(reasonMutex);
    if (!firstFailure.empty()) return;
    firstFailure = r ? "status " + std::to_string(r->status) + " " + r->body.substr(0, 120)
                     : "no answer: " + httplib::to_string(r.error());
}

struct Summary {
    long count = 0, failures = 0;
    double rps = 0, p50 = 0, p99 = 0, max = 0;
};

Summary summarise(std::vector<Latencies>& perThread, size_t op, double wallSeconds, size_t ops) {
    std::vector<double> all;
    Summary s;
    for (size_t t = op; t < perThread.size(); t += ops) {
        all.insert(all.end(), perThread[t].ms.begin(), perThread[t].ms.end());
        s.failures += perThread[t].failures;
    }
    std::sort(all.begin(), all.end());
    s.count = static_cast<long>(all.size());
    s.rps = wallSeconds > 0 ? static_cast<double>(all.size()) / wallSeconds : 0;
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

void print(const std::string& phase, const std::string& op, const Summary& s) {
    std::printf(
        "  %-8s %-10s requests=%-7ld rps=%-9.0f p50_ms=%-7.3f p99_ms=%-7.3f max_ms=%-8.3f failures=%ld\n",
        phase.c_str(), op.c_str(), s.count, s.rps, s.p50, s.p99, s.max, s.failures);
}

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
                   "127.0.0.1", "--save", "", "--appendonly", "no", "--dir", "/tmp", static_cast<char*>(nullptr));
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
    std::snprintf(b, sizeof b, "00000000000000000000%012ld", i);
    return b;
}

double redisBenchmarkRps(int port, const Options& o, long randomRange, const std::vector<std::string>& command) {
    std::string cmd = "redis-benchmark -h 127.0.0.1 -p " + std::to_string(port) + " -c " +
                      std::to_string(o.clients) + " -n " +
                      std::to_string(std::min<long>(o.requests * 2, 200000)) + " -r " +
                      std::to_string(randomRange) + " --csv";
    for (const auto& a : command) cmd += " '" + a + "'";
    cmd += " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return 0;
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    // CSV: a header line, then "name","rps",...
    std::stringstream ss(out);
    for (std::string line; std::getline(ss, line);) {
        if (line.rfind("\"test\"", 0) == 0) continue;
        auto a = line.find("\",\"");
        if (a == std::string::npos) continue;
        auto b = line.find('"', a + 3);
        try {
            return std::stod(line.substr(a + 3, b - a - 3));
        } catch (const std::exception&) {
        }
    }
    return 0;
}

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
            else if (f == "--requests")
                o.requests = std::stol(value());
            else
                throw std::invalid_argument("unknown bench option " + f);
        }
        if (o.engine != "sqlite" && o.engine != "redis")
            throw std::invalid_argument("--engine is sqlite or redis");
        if (o.players < 1 || o.clients < 1 || o.requests < 1 || o.seconds <= 0)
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
        std::printf(
            "bench leaderboard: engine=%s store=%s players=%ld clients=%d (at most %ld requests or %.0f s a "
            "phase)\n",
            o.engine.c_str(), o.store.c_str(), o.players, o.clients, o.requests, o.seconds);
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
        // As many sessions as simulated players, for raw redis-benchmark reads of the same kind:
        // a set of C players, each read again and again. No ticket opens them.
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

        auto phase = [&](const std::string& name, bool full) {
            const size_t ops = full ? 3 : 1;
            std::vector<Latencies> lat(static_cast<size_t>(o.clients) * ops);
            std::atomic<long> issued{0};
            auto start = Clock::now();
            auto until = start + std::chrono::duration<double>(o.seconds);
            std::vector<std::thread> threads;
            for (int t = 0; t < o.clients; ++t) {
                threads.emplace_back([&, t] {
                    httplib::Client c("127.0.0.1", port);
                    c.set_keep_alive(true);
                    c.set_tcp_nodelay(true);
                    c.set_read_timeout(5, 0);
                    std::mt19937_64 r(static_cast<unsigned long>(t) * 7919 + (full ? 1 : 2));
                    auto timed = [&](size_t op, auto&& call) {
                        auto a = Clock::now();
                        bool ok = call();
                        auto& l = lat[static_cast<size_t>(t) * ops + op];
                        if (ok)
                            l.ms.push_back(
                                std::chrono::duration<double, std::milli>(Clock::now() - a).count());
                        else
                            ++l.failures;
                        return ok;
                    };
                    std::string ticket;
                    long who = static_cast<long>(r() % static_cast<unsigned long>(o.players));
                    if (!full) {
                        if (!login(c, who, &ticket)) return;
                    }
                    while (issued.fetch_add(1) < o.requests && Clock::now() < until) {
                        if (full) {
                            who = static_cast<long>(r() % static_cast<unsigned long>(o.players));
                            if (!timed(0, [&] { return login(c, who, &ticket); })) continue;
                            std::int64_t v =
                                values[static_cast<size_t>(who)] + static_cast<std::int64_t>(r() % 1000);
                            timed(1, [&] {
                                auto res =
                                    c.Post("/v1/statistics", httplib::Headers{{auth, "Bearer " + ticket}},
                                           "{\"statistics\":[{\"name\":\"" + o.statistic +
                                               "\",\"value\":" + std::to_string(v) + "}]}",
                                           "application/json");
                                if (!res || res->status != 200) noteFailure(res);
                                return res && res->status == 200;
                            });
                        }
                        timed(full ? 2 : 0, [&] {
                            auto res =
                                c.Get(aroundPath.c_str(), httplib::Headers{{auth, "Bearer " + ticket}});
                            if (!res || res->status != 200) noteFailure(res);
                            return res && res->status == 200 &&
                                   res->body.find("\"entries\"") != std::string::npos;
                        });
                    }
                });
            }
            for (auto& th : threads) th.join();
            double wall = std::chrono::duration<double>(Clock::now() - start).count();
            std::vector<Summary> out;
            const char* names[] = {"login", "statistic", "around"};
            for (size_t op = 0; op < ops; ++op) {
                out.push_back(summarise(lat, op, wall, ops));
                print(name, full ? names[op] : "around", out.back());
            }
            return out;
        };

        auto players = phase("players", true);
        auto around = phase("around", false);
        server.stop();
        serving.join();
        std::fclose(devnull);

        long failures = 0;
        for (const auto& s : players) failures += s.failures;
        failures += around[0].failures;

        std::string ratio = "na";
        if (o.engine == "redis") {
            // The store's side of one around read: one script, the session and the window.
            double raw = redisBenchmarkRps(
                redisPort, o, rawSessions,
                {"EVALSHA", redisAroundScriptSha(), "3", "session:00000000000000000000__rand_int__",
                 "lb:{" + o.statistic + "}", "lbm:{" + o.statistic + "}", "10"});
            if (raw > 0) {
                char b[32];
                std::snprintf(b, sizeof b, "%.3f", around[0].rps / raw);
                ratio = b;
                std::printf("  raw redis, the same command per read (redis-benchmark, EVALSHA): %.0f reads/s; "
                            "service: %.0f reads/s\n",
                            raw, around[0].rps);
            } else {
                ++failures;
            }
        }
        if (!firstFailure.empty()) std::printf("  first failure: %s\n", firstFailure.c_str());
        std::printf(
            "bench: name=leaderboard engine=%s players=%ld clients=%d around_p99_ms=%.3f around_rps=%.0f "
            "redis_ratio=%s failures=%ld\n",
            o.engine.c_str(), o.players, o.clients, around[0].p99, around[0].rps, ratio.c_str(), failures);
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
