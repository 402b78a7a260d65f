// tilefall-server --crowd-bench: whether a crowd of connections that hold the server open
// without asking anything of it slows the players who do. A real tilefall-server process on
// loopback; C players, each logged in once, read the board around them back to back; in
// alternate rounds a crowd is kept open beside them:
//   idle:  keep-alive connections that made one request and then say nothing;
//   slow:  connections sending a request head one byte a second.
// Whatever the server closes (its idle and request deadlines) the crowd opens again at once, as
// an attacker would. Quiet and crowded rounds alternate so that a change in the machine's load
// falls on both alike; the figures are the players' around reads, pooled per kind of round.
#include "bench/crowd_bench.h"

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "service.h"
#include "storage.h"

namespace tf::server {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

struct Options {
    std::string store;  // default: a temporary SQLite file
    long players = 10000;
    int clients = 16;
    long idle = 10000, slow = 1000;
    int rounds = 3;
    double seconds = 10;                  // per round
    std::vector<std::string> serverArgs;  // --idle-timeout and --request-timeout, passed on
    std::string statistic = "Velvet-Lark";
};

// The soft limit raised to the hard one; the server process inherits it.
long raiseOpenFileLimit() {
    rlimit l{};
    if (getrlimit(RLIMIT_NOFILE, &l) != 0) return 0;
    if (l.rlim_cur < l.rlim_max) {
        l.rlim_cur = l.rlim_max;
        setrlimit(RLIMIT_NOFILE, &l);
        getrlimit(RLIMIT_NOFILE, &l);
    }
    return l.rlim_cur == RLIM_INFINITY ? 1L << 30 : static_cast<long>(l.rlim_cur);
}

double processCpuSeconds(pid_t pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return 0;
    char buf[1024];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // Fields after the name in parentheses: state is the 3rd, utime and stime the 14th and 15th.
    const char* p = std::strrchr(buf, ')');
    if (!p) return 0;
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
        return 0;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// tilefall-server as its own process; its request log is read and dropped.
class ServerProcess {
public:
    explicit ServerProcess(const std::vector<std::string>& args) {
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            std::vector<std::string> argv{"/proc/self/exe"};
            argv.insert(argv.end(), args.begin(), args.end());
            std::vector<char*> raw;
            for (auto& a : argv) raw.push_back(a.data());
            raw.push_back(nullptr);
            execv(raw[0], raw.data());
            _exit(127);
        }
        close(out[1]);
        fd_ = out[0];
        std::string line;
        char c = 0;
        while (read(fd_, &c, 1) == 1 && c != '\n') line += c;
        const std::string prefix = "listening on 127.0.0.1:";
        if (line.rfind(prefix, 0) == 0) port_ = std::atoi(line.c_str() + prefix.size());
        drain_ = std::thread([this] {
            char buf[65536];
            while (read(fd_, buf, sizeof buf) > 0) {
            }
        });
    }
    ~ServerProcess() { stop(); }
    int port() const { return port_; }
    // CPU seconds the process has used so far, user and system.
    double cpuSeconds() const { return processCpuSeconds(pid_); }
    // Resident memory in MiB.
    double residentMiB() const {
        std::FILE* f = std::fopen(("/proc/" + std::to_string(pid_) + "/status").c_str(), "r");
        if (!f) return 0;
        char line[256];
        long kib = 0;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmRSS: %ld", &kib) == 1) break;
        std::fclose(f);
        return static_cast<double>(kib) / 1024.0;
    }
    // SIGTERM, then the exit status (128 + signal if it was killed).
    int stop() {
        if (pid_ <= 0) return status_;
        kill(pid_, SIGTERM);
        int s = 0;
        waitpid(pid_, &s, 0);
        pid_ = -1;
        if (drain_.joinable()) drain_.join();
        close(fd_);
        status_ = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
        return status_;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    int port_ = 0;
    int status_ = -1;
    std::thread drain_;
};

// The crowd: one thread carries every connection of it.
class Crowd {
public:
    Crowd(int port, long idle, long slow)
        : server_(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)) {
        for (long i = 0; i < idle + slow; ++i) members_.push_back(std::make_shared<Member>(*this, i >= idle));
        for (auto& m : members_) m->open();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~Crowd() {
        stopping_ = true;
        io_.stop();
        thread_.join();
    }
    long idleOpen() const { return idleOpen_; }
    long slowOpen() const { return slowOpen_; }
    long reopened() const { return reopened_; }
    long connectErrors() const { return connectErrors_; }

private:
    struct Member : std::enable_shared_from_this<Member> {
        Member(Crowd& crowd, bool slow) : crowd(crowd), slow(slow), socket(crowd.io_), timer(crowd.io_) {}
        Crowd& crowd;
        const bool slow;
        tcp::socket socket;
        net::steady_timer timer;
        unsigned generation = 0;  // callbacks of a connection already closed are stale
        bool counted = false;
        char buffer[4096];

        std::atomic<long>& openCount() { return slow ? crowd.slowOpen_ : crowd.idleOpen_; }

        void open() {
            socket = tcp::socket(crowd.io_);
            const unsigned g = ++generation;
            socket.async_connect(crowd.server_, [self = shared_from_this(), g](boost::system::error_code ec) {
                if (g != self->generation || self->crowd.stopping_) return;
                if (ec) {
                    ++self->crowd.connectErrors_;
                    return self->retryLater(g);
                }
                // An idle one counts once its one request is answered, a slow one at once.
                if (self->slow) {
                    self->counted = true;
                    ++self->openCount();
                }
                static const std::string kIdle = "GET /v1/health HTTP/1.1\r\nHost: crowd\r\n\r\n";
                static const std::string kSlow = "GET /v1/health HTTP/1.1\r\nHost: crowd\r\n";
                net::async_write(self->socket, net::buffer(self->slow ? kSlow : kIdle),
                                 [self, g](boost::system::error_code e, size_t) {
                                     if (g != self->generation) return;
                                     if (e) return self->closed(g);
                                     if (self->slow) self->trickle(g);
                                 });
                self->read(g);
            });
        }
        void retryLater(unsigned g) {
            timer.expires_after(std::chrono::milliseconds(100));
            timer.async_wait([self = shared_from_this(), g](boost::system::error_code ec) {
                if (!ec && g == self->generation && !self->crowd.stopping_) self->open();
            });
        }
        // What the server sends (the idle ones' one answer) is dropped; its close is the signal.
        void read(unsigned g) {
            socket.async_read_some(net::buffer(buffer),
                                   [self = shared_from_this(), g](boost::system::error_code ec, size_t) {
                                       if (g != self->generation) return;
                                       if (ec) return self->closed(g);
                                       if (!self->counted) {
                                           self->counted = true;
                                           ++self->openCount();
                                       }
                                       self->read(g);
                                   });
        }
        // One header byte a second: a name that never ends, so the head never completes.
        void trickle(unsigned g) {
            timer.expires_after(std::chrono::seconds(1));
            timer.async_wait([self = shared_from_this(), g](boost::system::error_code ec) {
                if (ec || g != self->generation) return;
                static const char kByte = 'x';
                net::async_write(self->socket, net::buffer(&kByte, 1),
                                 [self, g](boost::system::error_code e, size_t) {
                                     if (g != self->generation) return;
                                     if (e) return self->closed(g);
                                     self->trickle(g);
                                 });
            });
        }
        void closed(unsigned g) {
            if (g != generation) return;
            if (counted) --openCount();
            counted = false;
            boost::system::error_code ignored;
            socket.close(ignored);
            timer.cancel();
            if (crowd.stopping_) return;
            ++crowd.reopened_;
            open();
        }
    };

    net::io_context io_{1};
    tcp::endpoint server_;
    std::vector<std::shared_ptr<Member>> members_;
    std::atomic<long> idleOpen_{0}, slowOpen_{0}, reopened_{0}, connectErrors_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

struct Sample {
    int round;  // round * 2 + crowded
    float ms;
};

struct Figures {
    long count = 0;
    double p50 = 0, p99 = 0, max = 0, rps = 0;
};

Figures figures(std::vector<float> ms, double seconds) {
    Figures f;
    if (ms.empty()) return f;
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))];
    };
    f.count = static_cast<long>(ms.size());
    f.p50 = at(0.5);
    f.p99 = at(0.99);
    f.max = ms.back();
    f.rps = seconds > 0 ? static_cast<double>(ms.size()) / seconds : 0;
    return f;
}

std::string customId(long i) {
    char b[40];
    std::snprintf(b, sizeof b, "crowd-player-%012ld", i);
    return b;
}

Options parse(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& f = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw std::invalid_argument(f + " needs a value");
            return args[++i];
        };
        if (f == "--crowd-bench")
            continue;
        else if (f == "--store")
            o.store = value();
        else if (f == "--players")
            o.players = std::stol(value());
        else if (f == "--clients")
            o.clients = std::stoi(value());
        else if (f == "--idle")
            o.idle = std::stol(value());
        else if (f == "--slow")
            o.slow = std::stol(value());
        else if (f == "--rounds")
            o.rounds = std::stoi(value());
        else if (f == "--seconds")
            o.seconds = std::stod(value());
        else if (f == "--idle-timeout" || f == "--request-timeout") {
            o.serverArgs.push_back(f);
            o.serverArgs.push_back(value());
        } else
            throw std::invalid_argument("unknown crowd bench option " + f);
    }
    if (o.players < 1 || o.clients < 1 || o.idle < 0 || o.slow < 0 || o.rounds < 1 || o.seconds <= 0)
        throw std::invalid_argument("counts must be positive");
    return o;
}

}  // namespace

int runCrowdBench(const std::vector<std::string>& args) {
    Options o;
    try {
        o = parse(args);
    } catch (const std::exception& e) {
        std::cerr << "tilefall-server --crowd-bench: " << e.what() << "\n";
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    // Each side of every connection is a file: the crowd's here, the server's there.
    const long needed = o.idle + o.slow + o.clients + 64;
    const long limit = raiseOpenFileLimit();
    if (limit < needed) {
        std::cerr << "tilefall-server --crowd-bench: " << needed << " open files needed, the limit is "
                  << limit << " (raise it with ulimit -n)\n";
        return 2;
    }

    std::filesystem::path tempDir;
    if (o.store.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tilefall-crowd-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return 1;
        tempDir = tmpl;
        o.store = "sqlite:" + (tempDir / "crowd.sqlite").string();
    }
    int status = 0;
    try {
        std::printf(
            "bench crowd: store=%s players=%ld clients=%d idle=%ld slow=%ld rounds=%d of %.0f s each, quiet "
            "and crowded\n",
            o.store.c_str(), o.players, o.clients, o.idle, o.slow, o.rounds, o.seconds);
        {
            auto storage = openStorage(o.store);
            std::mt19937_64 rng(7);
            for (long from = 0; from < o.players; from += 10000) {
                std::vector<SeedPlayer> batch;
                for (long i = from; i < std::min(o.players, from + 10000); ++i) {
                    char id[32];
                    std::snprintf(id, sizeof id, "0000%012ld", i);
                    batch.push_back({customId(i), id, "Player " + std::to_string(i),
                                     static_cast<std::int64_t>(rng() % 1000000)});
                }
                storage->seed(o.statistic, batch);
            }
        }
        std::vector<std::string> serverArgs{"--listen", "127.0.0.1:0", "--store", o.store, "--statistics",
                                            o.statistic,
                                            // every player and the whole crowd come from 127.0.0.1
                                            "--rate-limit-address", "0", "--rate-limit-ticket", "0"};
        serverArgs.insert(serverArgs.end(), o.serverArgs.begin(), o.serverArgs.end());
        ServerProcess server(serverArgs);
        if (server.port() == 0) throw std::runtime_error("the server did not start");

        std::atomic<int> label{-1};  // the round under way, -1 between rounds
        std::atomic<bool> done{false};
        std::atomic<long> failures{0};
        std::mutex samplesMutex;
        std::vector<Sample> samples;
        std::vector<std::thread> players;
        const std::string around = "/v1/leaderboard/around?statistic=" + o.statistic + "&max=10";
        for (int t = 0; t < o.clients; ++t)
            players.emplace_back([&, t] {
                httplib::Client c("127.0.0.1", server.port());
                c.set_keep_alive(true);
                c.set_tcp_nodelay(true);
                c.set_read_timeout(10, 0);
                const long who = static_cast<long>((static_cast<unsigned long>(t) * 7919UL) %
                                                   static_cast<unsigned long>(o.players));
                auto in =
                    c.Post("/v1/login", "{\"custom_id\":\"" + customId(who) + "\",\"create_account\":true}",
                           "application/json");
                auto j = in && in->status == 200 ? nlohmann::json::parse(in->body, nullptr, false)
                                                 : nlohmann::json();
                if (!j.is_object() || !j.contains("session_ticket")) {
                    ++failures;
                    return;
                }
                const httplib::Headers auth{
                    {"Authorization", "Bearer " + j["session_ticket"].get<std::string>()}};
                std::vector<Sample> mine;
                while (!done) {
                    const int round = label;
                    const auto a = Clock::now();
                    auto r = c.Get(around.c_str(), auth);
                    const float ms = std::chrono::duration<float, std::milli>(Clock::now() - a).count();
                    if (round < 0 || round != label) continue;  // straddles a change of round
                    if (!r || r->status != 200)
                        ++failures;
                    else
                        mine.push_back({round, ms});
                }
                std::lock_guard lock(samplesMutex);
                samples.insert(samples.end(), mine.begin(), mine.end());
            });

        std::vector<double> roundSeconds(static_cast<size_t>(o.rounds) * 2, 0);
        std::vector<double> serverCpu(roundSeconds.size(), 0), benchCpu(roundSeconds.size(), 0);
        std::vector<double> serverMiB(roundSeconds.size(), 0);
        long idleOpenMin = o.idle, slowOpenMin = o.slow, reopened = 0, connectErrors = 0;
        double idleOpenSum = 0, slowOpenSum = 0;
        long openSamples = 0;
        auto waitFor = [](double s) {
            std::this_thread::sleep_for(
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s)));
        };
        waitFor(1);  // every player logged in
        for (int round = 0; round < o.rounds; ++round)
            for (int crowded = 0; crowded < 2; ++crowded) {
                std::unique_ptr<Crowd> crowd;
                if (crowded) {
                    crowd = std::make_unique<Crowd>(server.port(), o.idle, o.slow);
                    const auto until = Clock::now() + std::chrono::seconds(60);
                    while ((crowd->idleOpen() < o.idle || crowd->slowOpen() < o.slow) && Clock::now() < until)
                        waitFor(0.05);
                    waitFor(1);  // the crowd's requests are answered; from here on it only holds on
                }
                const int id = round * 2 + crowded;
                const auto start = Clock::now();
                const double serverCpu0 = server.cpuSeconds(), benchCpu0 = processCpuSeconds(getpid());
                label = id;
                long idleMin = o.idle, slowMin = o.slow;
                while (Clock::now() - start < std::chrono::duration<double>(o.seconds)) {
                    waitFor(0.1);
                    if (!crowd) continue;
                    idleMin = std::min(idleMin, crowd->idleOpen());
                    slowMin = std::min(slowMin, crowd->slowOpen());
                    idleOpenSum += static_cast<double>(crowd->idleOpen());
                    slowOpenSum += static_cast<double>(crowd->slowOpen());
                    ++openSamples;
                }
                label = -1;
                roundSeconds[static_cast<size_t>(id)] =
                    std::chrono::duration<double>(Clock::now() - start).count();
                serverCpu[static_cast<size_t>(id)] = server.cpuSeconds() - serverCpu0;
                benchCpu[static_cast<size_t>(id)] = processCpuSeconds(getpid()) - benchCpu0;
                serverMiB[static_cast<size_t>(id)] = server.residentMiB();
                if (crowd) {
                    idleOpenMin = std::min(idleOpenMin, idleMin);
                    slowOpenMin = std::min(slowOpenMin, slowMin);
                    reopened += crowd->reopened();
                    connectErrors += crowd->connectErrors();
                    crowd.reset();
                    waitFor(1);  // the server lets the crowd go before the next quiet round
                }
            }
        done = true;
        for (auto& p : players) p.join();
        const int serverExit = server.stop();
        if (serverExit != 0) ++failures;

        std::vector<float> pooled[2];
        double pooledSeconds[2] = {0, 0};
        for (int id = 0; id < o.rounds * 2; ++id) {
            std::vector<float> ms;
            for (const Sample& s : samples)
                if (s.round == id) ms.push_back(s.ms);
            pooled[id % 2].insert(pooled[id % 2].end(), ms.begin(), ms.end());
            pooledSeconds[id % 2] += roundSeconds[static_cast<size_t>(id)];
            Figures f = figures(ms, roundSeconds[static_cast<size_t>(id)]);
            std::printf(
                "  round %d %-7s requests=%-7ld rps=%-8.0f p50_ms=%-7.3f p99_ms=%-7.3f max_ms=%-8.3f "
                "server_cpu_s=%.2f bench_cpu_s=%.2f server_rss_mib=%.1f\n",
                id / 2 + 1, id % 2 ? "crowded" : "quiet", f.count, f.rps, f.p50, f.p99, f.max,
                serverCpu[static_cast<size_t>(id)], benchCpu[static_cast<size_t>(id)],
                serverMiB[static_cast<size_t>(id)]);
        }
        const Figures quiet = figures(pooled[0], pooledSeconds[0]);
        const Figures crowdedF = figures(pooled[1], pooledSeconds[1]);
        const double ratio = quiet.p99 > 0 ? crowdedF.p99 / quiet.p99 : 0;
        const double samplesSeen = static_cast<double>(std::max(1L, openSamples));
        std::printf(
            "  crowd while measured: idle connections open %.0f on average, at least %ld; slow ones %.0f, at "
            "least %ld; %ld reopened after the server closed them; %ld connects failed and were retried\n",
            idleOpenSum / samplesSeen, idleOpenMin, slowOpenSum / samplesSeen, slowOpenMin, reopened,
            connectErrors);
        std::printf("  server exit status %d\n", serverExit);
        std::printf(
            "bench: name=crowd players=%ld clients=%d idle=%ld slow=%ld quiet_p99_ms=%.3f "
            "crowded_p99_ms=%.3f "
            "p99_ratio=%.2f quiet_rps=%.0f crowded_rps=%.0f idle_open_mean=%.0f slow_open_mean=%.0f "
            "reopened=%ld "
            "failures=%ld\n",
            o.players, o.clients, o.idle, o.slow, quiet.p99, crowdedF.p99, ratio, quiet.rps, crowdedF.rps,
            idleOpenSum / samplesSeen, slowOpenSum / samplesSeen, reopened, failures.load());
        status = failures == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "tilefall-server --crowd-bench: " << e.what() << "\n";
        status = 1;
    }
    if (!tempDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempDir, ec);
    }
    return status;
}

}  // namespace tf::server
