// tilefall_fleet_load: the clients of the fleet test (scripts/fleet-test.sh). C players send
// rising values through the load balancer for S seconds and read their place after each one;
// at the given moments it kills the Redis primary and one service process (SIGKILL). Every
// update is sent again until it is acknowledged, so in the end each player's value on the board
// must equal the last value acknowledged to them: one below it is an acknowledged update lost.
//
//   tilefall_fleet_load --free-ports N      prints N free loopback ports
//   tilefall_fleet_load --target HOST:PORT --seconds S --clients C
//                       [--kill-primary PID --kill-primary-at T] [--kill-service PID --kill-service-at T]
//
// The last line is `bench: name=fleet ... failures=F`; the exit status is 0 only when F is 0.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using json = nlohmann::json;

const std::string kStat = "Velvet-Lark";
constexpr auto kDrain = std::chrono::seconds(30);  // for the values still unacknowledged at the end

struct Options {
    std::string host = "127.0.0.1";
    int port = 0;
    double seconds = 60;
    int clients = 16;
    pid_t primaryPid = 0, servicePid = 0;
    double primaryAt = -1, serviceAt = -1;
};

// One update as the client saw it: when it ended (seconds from the start) and whether it was
// acknowledged.
struct Outcome {
    double at;
    bool acked;
};

struct Player {
    std::string customId, playerId, ticket;
    long acked = 0;  // the highest value acknowledged, 0 for none
    long requests = 0, answered = 0, errors = 0, acks = 0;
    std::vector<Outcome> updates;
};

std::mutex errorsMutex;
std::map<std::string, long> errorKinds;  // "statistic 503", "around no answer", ...
void noteError(const std::string& what, const httplib::Result& r) {
    std::lock_guard lock(errorsMutex);
    ++errorKinds[what + (r ? " " + std::to_string(r->status) : " no answer")];
}

std::unique_ptr<httplib::Client> client(const Options& o) {
    auto c = std::make_unique<httplib::Client>(o.host, o.port);
    c->set_connection_timeout(2, 0);
    c->set_read_timeout(5, 0);
    c->set_keep_alive(true);
    return c;
}

int freePorts(int n) {
    std::vector<int> fds;
    for (int i = 0; i < n; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return 1;
        std::printf("%d\n", ntohs(a.sin_port));
        fds.push_back(fd);  // held until all are printed, so no port comes twice
    }
    for (int fd : fds) close(fd);
    return 0;
}

bool logIn(const Options& o, Player& p, Clock::time_point until) {
    auto c = client(o);
    json body{{"custom_id", p.customId}, {"create_account", true}};
    while (Clock::now() < until) {
        auto r = c->Post("/v1/login", body.dump(), "application/json");
        if (r && r->status == 200) {
            auto j = json::parse(r->body, nullptr, false);
            p.playerId = j.value("player_id", "");
            p.ticket = j.value("session_ticket", "");
            return !p.ticket.empty();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

void play(const Options& o, Player& p, Clock::time_point start, Clock::time_point stopAt) {
    auto c = client(o);
    httplib::Headers auth{{"Authorization", "Bearer " + p.ticket}};
    const std::string around = "/v1/leaderboard/around?statistic=" + kStat + "&max=1";
    long value = 1;
    auto since = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    // A new value only while the run lasts; one already sent is sent again until it is
    // acknowledged, for at most the drain after the end.
    while (Clock::now() < stopAt) {
        json body{{"statistics", {{{"name", kStat}, {"value", value}}}}};
        for (;;) {
            ++p.requests;
            auto r = c->Post("/v1/statistics", auth, body.dump(), "application/json");
            if (r) ++p.answered;
            bool ok = r && r->status == 200;
            p.updates.push_back({since(), ok});
            if (ok) {
                p.acked = value;
                ++p.acks;
                break;
            }
            ++p.errors;
            noteError("statistic", r);
            if (!r) c = client(o);
            if (Clock::now() >= stopAt + kDrain) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ++value;
        ++p.requests;
        auto r = c->Get(around, auth);
        if (r) ++p.answered;
        if (!r || r->status != 200) {
            ++p.errors;
            noteError("around", r);
            if (!r) c = client(o);
        }
    }
}

// The whole board (every player of the run fits in one window of 100) as player id -> value,
// read until it shows every acknowledged value or the wait runs out: a replica may lag a moment.
std::map<std::string, long> finalBoard(const Options& o, const std::vector<Player>& players) {
    auto c = client(o);
    httplib::Headers auth{{"Authorization", "Bearer " + players[0].ticket}};
    std::map<std::string, long> board;
    const auto until = Clock::now() + std::chrono::seconds(10);
    do {
        board.clear();
        auto r = c->Get("/v1/leaderboard/around?statistic=" + kStat + "&max=100", auth);
        if (r && r->status == 200) {
            auto j = json::parse(r->body, nullptr, false);
            if (j.is_object() && j["entries"].is_array())
                for (const auto& e : j["entries"]) board[e.value("player_id", "")] = e.value("value", 0L);
        }
        bool all = true;
        for (const auto& p : players) all = all && board.count(p.playerId) && board[p.playerId] == p.acked;
        if (all) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < until);
    return board;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options o;
    try {
        for (size_t i = 0; i < args.size(); ++i) {
            auto value = [&]() -> std::string {
                if (i + 1 >= args.size()) throw std::invalid_argument(args[i] + " needs a value");
                return args[++i];
            };
            const std::string f = args[i];
            if (f == "--free-ports") return freePorts(std::stoi(value()));
            if (f == "--target") {
                std::string t = value();
                o.host = t.substr(0, t.rfind(':'));
                o.port = std::stoi(t.substr(t.rfind(':') + 1));
            } else if (f == "--seconds")
                o.seconds = std::stod(value());
            else if (f == "--clients")
                o.clients = std::stoi(value());
            else if (f == "--kill-primary")
                o.primaryPid = std::stoi(value());
            else if (f == "--kill-primary-at")
                o.primaryAt = std::stod(value());
            else if (f == "--kill-service")
                o.servicePid = std::stoi(value());
            else if (f == "--kill-service-at")
                o.serviceAt = std::stod(value());
            else
                throw std::invalid_argument("unknown option " + f);
        }
        if (o.port <= 0 || o.clients < 1 || o.clients > 100 || o.seconds <= 0)
            throw std::invalid_argument("needs --target HOST:PORT, 1 to 100 clients and a positive time");
        if (o.host != "127.0.0.1" && o.host != "localhost")
            throw std::invalid_argument("the fleet runs on loopback only");
    } catch (const std::exception& e) {
        std::cerr << "tilefall_fleet_load: " << e.what() << "\n";
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);

    std::vector<Player> players(static_cast<size_t>(o.clients));
    {
        const auto until = Clock::now() + std::chrono::seconds(20);
        std::vector<std::thread> t;
        for (int i = 0; i < o.clients; ++i) {
            char id[40];
            std::snprintf(id, sizeof id, "fleet-player-%08d-%d", i, static_cast<int>(getpid()));
            players[static_cast<size_t>(i)].customId = id;
            t.emplace_back([&, i] {
                if (!logIn(o, players[static_cast<size_t>(i)], until))
                    std::fprintf(stderr, "player %d could not log in\n", i);
            });
        }
        for (auto& th : t) th.join();
        for (const auto& p : players)
            if (p.ticket.empty()) {
                std::printf("bench: name=fleet failures=1 (a player could not log in)\n");
                return 1;
            }
    }

    const auto start = Clock::now();
    const Clock::time_point stopAt =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    std::thread killer([&] {
        std::vector<std::pair<double, pid_t>> kills;
        if (o.primaryPid > 0 && o.primaryAt >= 0) kills.emplace_back(o.primaryAt, o.primaryPid);
        if (o.servicePid > 0 && o.serviceAt >= 0) kills.emplace_back(o.serviceAt, o.servicePid);
        std::sort(kills.begin(), kills.end());
        for (auto [at, pid] : kills) {
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(at)));
            kill(pid, SIGKILL);
        }
    });
    std::vector<std::thread> t;
    for (auto& p : players) t.emplace_back([&] { play(o, p, start, stopAt); });
    for (auto& th : t) th.join();
    killer.join();
    const double ran = std::chrono::duration<double>(Clock::now() - start).count();

    std::map<std::string, long> board = finalBoard(o, players);
    long requests = 0, answered = 0, errors = 0, acks = 0, lost = 0, mismatches = 0, unacked = 0;
    std::vector<Outcome> all;
    for (const auto& p : players) {
        requests += p.requests;
        answered += p.answered;
        errors += p.errors;
        acks += p.acks;
        all.insert(all.end(), p.updates.begin(), p.updates.end());
        long shown = board.count(p.playerId) ? board[p.playerId] : 0;
        if (shown < p.acked) lost += p.acked - shown;  // acknowledged values the board lacks
        if (shown != p.acked) ++mismatches;
        if (!p.updates.empty() && !p.updates.back().acked) ++unacked;
    }
    // Failover: from the first refused update after the primary died to the first acknowledged
    // one after that, before the service process is killed.
    std::sort(all.begin(), all.end(), [](const Outcome& a, const Outcome& b) { return a.at < b.at; });
    double firstError = -1, recovered = -1;
    const double windowEnd = o.serviceAt >= 0 ? o.serviceAt : 1e9;
    if (o.primaryAt >= 0)
        for (const auto& u : all) {
            if (u.at < o.primaryAt || u.at >= windowEnd) continue;
            if (firstError < 0 && !u.acked) firstError = u.at;
            if (firstError >= 0 && u.acked) {
                recovered = u.at;
                break;
            }
        }
    const bool failedOver = o.primaryAt < 0 || (firstError >= 0 && recovered >= 0) || firstError < 0;
    std::printf("fleet: %d players for %.0f s (%.1f s with the drain) through %s:%d\n", o.clients, o.seconds,
                ran, o.host.c_str(), o.port);
    for (const auto& [kind, n] : errorKinds) std::printf("  errors: %s x%ld\n", kind.c_str(), n);
    if (o.primaryAt >= 0)
        std::printf(
            "  primary killed at %.1f s: first refused update %.2f s, first acknowledged after it %.2f s\n",
            o.primaryAt, firstError, recovered);
    char failover[32] = "none";
    if (firstError >= 0 && recovered >= 0)
        std::snprintf(failover, sizeof failover, "%.0f", 1000 * (recovered - firstError));
    const long failures = lost + mismatches + unacked + (failedOver ? 0 : 1);
    std::printf(
        "bench: name=fleet seconds=%.0f clients=%d requests=%ld answered=%ld errors=%ld failover_ms=%s "
        "acked_updates=%ld acked_updates_lost=%ld board_mismatches=%ld failures=%ld\n",
        o.seconds, o.clients, requests, answered, errors, failover, acks, lost, mismatches, failures);
    return failures == 0 ? 0 : 1;
}
