// tilefall-server: the game-backend service over HTTP(S), or its benchmark (--bench).
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>

#include "bench/bench.h"
#include "bench/crowd_bench.h"
#include "http/http_server.h"
#include "http/trusted_proxies.h"
#include "metrics/service_metrics.h"
#include "score_store.h"
#include "service.h"
#include "storage.h"

namespace {

const char* const kUsage =
    "usage: tilefall-server --listen HOST:PORT --store sqlite:PATH|redis://HOST:PORT|redis-sentinel://... "
    "[options]\n"
    "       tilefall-server --bench [--engine sqlite|redis] [--players N] [--clients C] ...\n"
    "       tilefall-server --crowd-bench [--idle N] [--slow N] [--clients C] [--rounds R] ...\n"
    "options:\n"
    "  --listen HOST:PORT        where to listen; port 0 picks a free one (default 127.0.0.1:8080)\n"
    "  --store WHERE             sqlite:PATH (default sqlite:tilefall-server.sqlite), redis://HOST:PORT or\n"
    "                            redis-sentinel://HOST:PORT,HOST:PORT,.../MASTER-NAME (follows failovers;\n"
    "                            an update is acknowledged once a replica holds it)\n"
    "  --redis-replica HOST:PORT read the leaderboards from this replica\n"
    "  --tls-cert FILE --tls-key FILE   serve HTTPS\n"
    "  --threads N               requests handled at once, each waiting on the store (default 64);\n"
    "                            open connections need none\n"
    "  --idle-timeout S          close a connection idle this long (default 5)\n"
    "  --request-timeout S       a request's headers and body must arrive within this (default 10)\n"
    "  --trusted-proxy CIDR      a load balancer whose X-Forwarded-For names the client (repeatable,\n"
    "                            or a comma list); without one the header is ignored\n"
    "  --statistics A,B          the statistics players may send (default Velvet-Lark)\n"
    "  --metrics-listen HOST:PORT  serve /metrics (Prometheus text format) there; keep it private\n"
    "  --log-format text|json    one line per request as text (default) or as a JSON object\n"
    "  --ads-dir DIR             folder of ads_window.tsv and ad_creatives.tsv (default: the game's "
    "content,\n"
    "                            ../share/tilefall/content from this binary, or content/ beside\n"
    "                            it in a build tree)\n"
    "  --ad-fill-rate R          share of advert requests that get a creative, 0 to 1 (default 1)\n"
    "  --ticket-lifetime S       seconds a session ticket lives unused (default 86400)\n"
    "  --rate-limit-address R    requests per second per client address, 0 = off (default 50)\n"
    "  --rate-limit-ticket R     requests per second per session ticket, 0 = off (default 5)\n"
    "  --gold-pace on|off        refuse (422) a gold statistic that rises faster than the game pays\n"
    "                            (default on; docs/online.md)\n";

// Returns 2 as the exit status for a bad command line, which keeps it apart from the 1 main()
// returns when starting or serving fails. An empty problem prints the usage text alone.
int usage(const std::string& problem) {
    if (!problem.empty()) std::cerr << "tilefall-server: " << problem << "\n";
    std::cerr << kUsage;
    return 2;
}

// Splits at the last colon, so a bracketed IPv6 host such as "[::1]:8080" keeps its own colons,
// and its brackets, in host. Returns false when the colon is absent or has nothing before it. host
// is already set when the port turns out to be bad, so callers must not use it after false.
bool splitHostPort(const std::string& s, std::string& host, int& port) {
    auto colon = s.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = s.substr(0, colon);
    try {
        size_t used = 0;
        port = std::stoi(s.substr(colon + 1), &used);
        return used == s.size() - colon - 1 && port >= 0 && port <= 65535;
    } catch (const std::exception&) {
        // stoi throws on an empty or overflowing port, which counts as malformed like the rest.
        return false;
    }
}

// Parses a value that must be a number from end to end: "5s" stops after one character and is
// refused. Failures of stod are swallowed and end in the throw below, so the caller sees one
// exception type, the one main() turns into a usage message.
double number(const std::string& flag, const std::string& value) {
    try {
        size_t used = 0;
        double v = std::stod(value, &used);
        if (used == value.size() && v >= 0) return v;
    } catch (const std::exception&) {
    }
    throw std::invalid_argument(flag + " needs a number of at least 0, not '" + value + "'");
}

// For the timeouts, where 0 would leave a connection or request no time at all.
double positive(const std::string& flag, const std::string& value) {
    double v = number(flag, value);
    if (v > 0) return v;
    throw std::invalid_argument(flag + " needs a number above 0, not '" + value + "'");
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tf::server;
    // glibc gives threads arenas of their own, up to eight per core, and each keeps the freed
    // memory of its busiest moment in pieces it cannot give back: under a steady load the
    // resident size rose for as long as the load lasted. Four arenas stay flat (docs/online.md,
    // "Memory").
    mallopt(M_ARENA_MAX, 4);
    // The benchmark and help switches are looked for before the options are parsed, so they win
    // wherever they stand, even beside options that would be refused. --bench is tested first,
    // then --crowd-bench, then help.
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const auto& a : args)
        if (a == "--bench") return runBench(args);
    for (const auto& a : args)
        if (a == "--crowd-bench") return runCrowdBench(args);
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }

    std::string listen = "127.0.0.1:8080", store = "sqlite:tilefall-server.sqlite", replica, metricsListen;
    HttpOptions http;
    ServiceConfig config;
    config.goldPace = true;
    try {
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& flag = args[i];
            // Takes the argument after the flag and moves i past it, so the loop does not read it
            // as a flag. The reference flag stays bound to the option's own element, because args
            // does not change, and messages still name the right option.
            auto value = [&]() -> std::string {
                if (i + 1 >= args.size()) throw std::invalid_argument(flag + " needs a value");
                return args[++i];
            };
            if (flag == "--listen")
                listen = value();
            else if (flag == "--store")
                store = value();
            else if (flag == "--redis-replica")
                replica = value();
            else if (flag == "--gold-pace") {
                const std::string v = value();
                if (v != "on" && v != "off") throw std::invalid_argument("--gold-pace takes on or off");
                config.goldPace = v == "on";
            } else if (flag == "--tls-cert")
                http.tlsCert = value();
            else if (flag == "--tls-key")
                http.tlsKey = value();
            else if (flag == "--threads")
                http.threads = std::max(1, static_cast<int>(number(flag, value())));
            else if (flag == "--idle-timeout")
                http.idleSeconds = positive(flag, value());
            else if (flag == "--request-timeout")
                http.requestSeconds = positive(flag, value());
            else if (flag == "--trusted-proxy") {
                // Repeated options add to the list, and each value may itself hold several blocks
                // separated by commas.
                std::stringstream ss(value());
                for (std::string s; std::getline(ss, s, ',');)
                    if (!s.empty()) http.trustedProxies.push_back(s);
                // Built just to be thrown away: an unreadable block is reported here with the
                // usage text, before the store is opened.
                TrustedProxies readable(http.trustedProxies);  // throws std::invalid_argument
            } else if (flag == "--metrics-listen") {
                metricsListen = value();
                // host and port serve the syntax check alone; the unsplit string is what
                // metrics->listen() gets later.
                std::string host;
                int port = 0;
                if (!splitHostPort(metricsListen, host, port))
                    throw std::invalid_argument("--metrics-listen needs HOST:PORT");
            } else if (flag == "--log-format") {
                const std::string format = value();
                if (format != "text" && format != "json")
                    throw std::invalid_argument("--log-format is text or json, not '" + format + "'");
                http.jsonLog = format == "json";
            } else if (flag == "--ads-dir")
                config.contentDir = value();
            else if (flag == "--ad-fill-rate")
                config.adFillRate = std::min(1.0, number(flag, value()));
            else if (flag == "--ticket-lifetime")
                config.ticketLifetimeSeconds = static_cast<std::int64_t>(number(flag, value()));
            else if (flag == "--rate-limit-address")
                config.addressRequestsPerSecond = number(flag, value()),
                config.addressBurst = 2 * config.addressRequestsPerSecond;
            else if (flag == "--rate-limit-ticket")
                config.ticketRequestsPerSecond = number(flag, value()),
                config.ticketBurst = 4 * config.ticketRequestsPerSecond;
            else if (flag == "--statistics") {
                // The given names replace the default ones, and a second --statistics replaces the
                // first. Empty items are dropped, so "A,,B" gives two names and "," alone gives
                // none and is refused below.
                config.statistics.clear();
                std::stringstream ss(value());
                for (std::string s; std::getline(ss, s, ',');)
                    if (!s.empty()) config.statistics.push_back(s);
                if (config.statistics.empty())
                    throw std::invalid_argument("--statistics needs at least one name");
            } else
                throw std::invalid_argument("unknown option " + flag);
        }
        // The two tests differ exactly when one of the files is given without the other.
        if (http.tlsCert.empty() != http.tlsKey.empty())
            throw std::invalid_argument("--tls-cert and --tls-key go together");
        // Done after the loop so that the default address is split by the same code as a given
        // one.
        if (!splitHostPort(listen, http.host, http.port))
            throw std::invalid_argument("--listen needs HOST:PORT");
        if (!replica.empty()) {
            if (store.rfind("redis://", 0) != 0)
                throw std::invalid_argument("--redis-replica needs a redis:// store");
            store += "?replica=" + replica;
        }
    } catch (const std::invalid_argument& e) {
        return usage(e.what());
    }

    // SIGTERM and SIGINT are taken by one waiting thread, never by a handler: stopping the
    // server from there lets the requests in flight finish.
    sigset_t stopSignals;
    // A new thread inherits the signal mask of its creator, so the block must be in place before
    // the store, the server or the metrics can start one. Otherwise a SIGTERM could land on a
    // thread that has it unblocked and end the process at once.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a socket the client has closed then fails with an error on that connection, where
    // the default action would end the process.
    signal(SIGPIPE, SIG_IGN);
    // Every open connection is a file, and an idle one costs nothing else: the soft limit (often
    // 1024) would be what turns clients away, so take what the hard limit allows.
    if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        // A process may raise its soft limit up to the hard one without privileges. If the call
        // fails, the old limit stays and the server starts all the same.
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    // Refusals worth a look (a gold balance that rose too fast) go with the access log.
    config.log = [out = http.log](const std::string& line) {
        if (!out) return;
        std::fprintf(out, "%s\n", line.c_str());
        std::fflush(out);
    };
    try {
        auto storage = openStorage(store);  // first: it lays out the file or checks the node
        config.scores = openScoreStore(store);
        Service service(std::move(storage), config);
        // Declared between the service and the server on purpose: destruction runs in reverse, so
        // the server goes first while the metrics it points to still exist, and the metrics go
        // before the service they read. http.metrics must be set before the server is built,
        // because the options are passed by value.
        std::optional<ServiceMetrics> metrics;
        if (!metricsListen.empty()) http.metrics = &metrics.emplace(service);
        HttpServer server(service, http);
        // Binding comes before the message so that the port printed is the real one when 0 was
        // asked for.
        int port = server.bind();
        std::printf("listening on %s:%d\n", http.host.c_str(), port);
        if (metrics) {
            std::string host;
            int unused = 0;
            // The result can be ignored, since the same string passed this check during parsing.
            splitHostPort(metricsListen, host, unused);
            std::printf("metrics on %s:%d\n", host.c_str(), metrics->listen(metricsListen));
        }
        // Standard output is buffered in blocks when it is a pipe or a file; without the flush a
        // process waiting for the port would not see it while the server runs.
        std::fflush(stdout);
        std::atomic<bool> signalled{false};
        std::thread waiter([&] {
            int sig = 0;
            sigwait(&stopSignals, &sig);
            // Set before stop(), so that main sees it once run() has returned because of that call
            // and does not send a second signal.
            signalled = true;
            server.stop();
        });
        server.run();
        // run() also ends if listening fails; wake the waiter so it can be joined.
        if (!signalled) kill(getpid(), SIGTERM);
        // The waiter uses server, signalled and stopSignals by reference, so it must end before
        // they go out of scope.
        waiter.join();
        std::fflush(stdout);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "tilefall-server: " << e.what() << "\n";
        return 1;
    }
}
