// tilefall-verify: takes pending song scores from the service's store, plays each replay again in
// a child process held to CPU-time and memory limits, and accepts a score only when the replay
// ends as claimed. Start as many as the queue needs; they share it through the store.
#include <openssl/evp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "app/in_process_backend.h"
#include "art/catalog.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "scenes/shared/scenes.h"
#include "score_store.h"
#include "storage.h"
#include "verify/bench.h"
#include "verify/replay_check.h"

namespace {

using namespace tf;

const char* const kUsage =
    "usage: tilefall-verify --store sqlite:PATH|redis://HOST:PORT|redis-sentinel://... [options]\n"
    "       tilefall-verify --bench [--workers W] [--runs R]   R three-minute runs, W verifiers\n"
    "Takes pending song scores from the service's store, plays each replay again and accepts the\n"
    "score only if it ends as claimed; start as many as the queue needs.\n"
    "options:\n"
    "  --store WHERE      the service's own store: sqlite:PATH, redis://HOST:PORT or\n"
    "                     redis-sentinel://HOST:PORT,HOST:PORT,.../MASTER-NAME (follows failovers)\n"
    "  --once             stop when no score is waiting (default: wait for more)\n"
    "  --lease S          seconds a verifier may hold a score before another takes it (default 60;\n"
    "                     every verifier of a store uses the same)\n"
    "  --name N           this verifier's name in the queue (default HOST-PID)\n"
    "  --cpu-seconds S    CPU time one replay may take (default 10)\n"
    "  --memory-mib M     address space one replay may take (default 2048)\n"
    "  --cache-dir DIR    where rendered sounds are cached (default XDG cache home)\n";

// The workers and runs fields matter only to --bench. The check flag is set by --check, which the
// usage text leaves out because checkInChild passes it to its own child.
struct Options {
    std::string store, name, cacheDir;
    bool once = false, check = false, bench = false;
    int lease = 60, cpuSeconds = 10, memoryMiB = 2048, workers = 1, runs = 20;
};

// EVP_DecodeBlock counts padding as decoded bytes, so one byte is taken off for each '=' at the
// end: "QQ==" decodes to 3 bytes and is cut to 1. Malformed text gives an empty string, which the
// caller can't tell from an empty replay and refuses in the same way.
std::string fromBase64(const std::string& text) {
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n < 0) return {};
    std::size_t size = std::size_t(n);
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '=' && size > 0; --i) --size;
    out.resize(size);
    return out;
}

// The child's side: the claim on the first line, then the replay's bytes; the verdict on stdout.
int checkFromStdin() {
    std::string line;
    std::getline(std::cin, line);
    verify::Claim claim;
    char song[64] = {}, mode[16] = {};
    // The widths are one less than the buffers, leaving room for the closing zero. Song and mode
    // can't contain spaces, since each ends at the first one. Exit code 3 comes without a verdict
    // line, and the parent then reports a replay that could not be played.
    if (std::sscanf(line.c_str(), "%63s %15s %lld", song, mode, &claim.score) != 3) return 3;
    claim.song = song;
    claim.mode = mode;
    // Stream-buffer iterators take the bytes as they are; formatted reading would skip those that
    // look like white space. Reading goes on until the parent closes its end of the pipe.
    const std::string bytes{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    const verify::Verdict v = verify::checkReplay(claim, bytes);
    std::printf("%s %s\n", v.accepted ? "accept" : "refuse", v.reason.c_str());
    return 0;
}

// One write may take only part of the data, as pipes hold a limited amount, so it goes on from
// where the last one stopped. An error gives false with some bytes possibly already sent.
bool writeAll(int fd, const std::string& s) {
    for (std::size_t at = 0; at < s.size();) {
        const ssize_t n = ::write(fd, s.data() + at, s.size() - at);
        if (n <= 0) return false;
        at += std::size_t(n);
    }
    return true;
}

// Plays the replay in a child process of its own, held to the limits: a replay that would run
// away with the CPU or the memory ends only that child.
verify::Verdict checkInChild(const Options& o, const server::ScoreClaim& claim) {
    const std::string bytes = fromBase64(claim.replay);
    if (bytes.empty()) return {false, "the replay is not base64"};
    int in[2], out[2];
    if (::pipe(in) != 0) return {false, ""};
    if (::pipe(out) != 0) {
        ::close(in[0]), ::close(in[1]);
        return {false, ""};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
        // Limits set here survive execv and so bind the whole check. Soft and hard limit are
        // equal, so overrunning may end the child with SIGXCPU or SIGKILL; the status test below
        // takes either as too much CPU time.
        const rlimit cpu{rlim_t(o.cpuSeconds), rlim_t(o.cpuSeconds)};
        ::setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer reserves far more address space than it uses
        // Widened to rlim_t before the shift from MiB to bytes: the default 2048 becomes
        // 2147483648, which would overflow an int.
        const rlimit memory{rlim_t(o.memoryMiB) << 20, rlim_t(o.memoryMiB) << 20};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        // The same program is started afresh with --check, so the replay begins from clean process
        // state. The argv pointers lead into args, which must stay alive and unchanged until
        // execv.
        std::vector<std::string> args{"tilefall-verify", "--check"};
        if (!o.cacheDir.empty()) args.insert(args.end(), {"--cache-dir", o.cacheDir});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    if (child < 0) {
        ::close(in[1]), ::close(out[0]);
        return {false, ""};
    }
    // The first line in the form checkFromStdin scans: song, mode and score, parted by single
    // spaces. The newline marks where the raw replay begins.
    const std::string head = claim.song + " " + claim.mode + " " + std::to_string(claim.score) + "\n";
    // A child that dies early closes its end: the write fails, and its status says why.
    signal(SIGPIPE, SIG_IGN);
    // Sending everything before reading anything can't lock the two processes up, because the
    // child prints its verdict only after its input has ended. The close that follows is what ends
    // it; without it the child would wait for ever.
    writeAll(in[1], head) && writeAll(in[1], bytes);
    ::close(in[1]);
    std::string said;
    char buf[512];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) said.append(buf, std::size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Death by a signal is looked at before the output, so whatever the child managed to print
    // can't count as a verdict.
    if (WIFSIGNALED(status))
        return {false, WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL
                           ? "the replay took more CPU time than a run may"
                           : "the replay could not be played (it ran out of memory or broke the player)"};
    if (said.rfind("accept", 0) == 0) return {true, ""};
    // The prefix is 7 characters long with its space, so substr(7) leaves just the reason, and the
    // loop strips the newline the child printed.
    if (said.rfind("refuse ", 0) == 0) {
        std::string reason = said.substr(7);
        while (!reason.empty() && reason.back() == '\n') reason.pop_back();
        return {false, reason};
    }
    // Reached when the child exits by itself without a verdict, for instance with 3 for an
    // unreadable claim line or 127 when execv fails.
    return {false, "the replay could not be played (it ran out of memory or broke the player)"};
}

// Returns 2, so a wrong command line can be told from the 1 that main returns for a failure at
// work.
int usage(const std::string& problem) {
    if (!problem.empty()) std::cerr << "tilefall-verify: " << problem << "\n";
    std::cerr << kUsage;
    return 2;
}

}  // namespace

// One program in three roles, chosen after the options are read: --check judges a single replay
// from stdin, --bench measures, and otherwise it works through the store's queue.
int main(int argc, char** argv) {
    useTheInProcessService();
    Options o;
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            // Steps i past the value it returns, so the loop doesn't take that value for the next
            // option.
            auto value = [&]() -> std::string {
                if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
                return args[++i];
            };
            auto count = [&](int lo, int hi) {
                const std::string v = value();
                std::size_t used = 0;
                const int n = std::stoi(v, &used);
                // stoi stops at the first character that isn't part of the number: "60s" gives 60
                // with 2 of 3 characters used, and is turned down here. Text without a number
                // makes stoi throw, which ends in the same usage message.
                if (used != v.size() || n < lo || n > hi)
                    throw std::invalid_argument(a + " takes " + std::to_string(lo) + " to " +
                                                std::to_string(hi));
                return n;
            };
            if (a == "--store")
                o.store = value();
            else if (a == "--once")
                o.once = true;
            else if (a == "--check")
                o.check = true;
            else if (a == "--bench")
                o.bench = true;
            else if (a == "--workers")
                o.workers = count(1, 64);
            else if (a == "--runs")
                o.runs = count(1, 10000);
            else if (a == "--name")
                o.name = value();
            else if (a == "--cache-dir")
                o.cacheDir = value();
            else if (a == "--lease")
                o.lease = count(1, 86400);
            else if (a == "--cpu-seconds")
                o.cpuSeconds = count(1, 3600);
            else if (a == "--memory-mib")
                o.memoryMiB = count(64, 65536);
            else if (a == "--help" || a == "-h") {
                std::cout << kUsage;
                return 0;
            } else
                throw std::invalid_argument("unknown option " + a);
        }
    } catch (const std::exception& e) {
        return usage(e.what());
    }
    // Set before the roles part, so that it also holds in a --check child, which gets the
    // directory on its command line.
    if (!o.cacheDir.empty()) paths::overrideCacheDir(o.cacheDir);
    if (o.check) {
        Log::setPrintLevel(LogLevel::Error);
        // The scene's pictures are drawn once and read back by every later replay: play does not
        // depend on their pixels, and drawing them costs more than three minutes of play.
        art::keepPicturesForTheNextStart(true);
        registerGameScenes();
        return checkFromStdin();
    }
    // Comes before the test for --store, as the bench makes a store of its own.
    if (o.bench) return verify::runBench("/proc/self/exe", o.workers, o.runs, o.cacheDir);
    if (o.store.empty()) return usage("--store is needed");
    if (o.name.empty()) {
        // One byte is held back because gethostname need not end a shortened name with a zero; the
        // zeroed array then supplies it.
        char host[128] = {};
        ::gethostname(host, sizeof host - 1);
        o.name = std::string(host) + "-" + std::to_string(::getpid());
    }
    try {
        auto store = server::openScoreStore(o.store);
        for (;;) {
            // A store that stops answering for a while (a failover, a restart) is waited for: a
            // score held meanwhile goes to whoever asks once its lease runs out. A single round
            // (--once) reports it instead.
            auto retryLater = [&](const server::StorageUnavailable& e) {
                // A bare throw works inside the lambda because it is called only from catch
                // blocks. It passes the same exception on to the outer handler, and the program
                // ends with 1.
                if (o.once) throw;
                std::cerr << "tilefall-verify: " << e.what() << "; asking again in a second\n";
                std::this_thread::sleep_for(std::chrono::seconds(1));
            };
            std::optional<server::ScoreJob> job;
            try {
                job = store->take(o.name, o.lease);
            } catch (const server::StorageUnavailable& e) {
                retryLater(e);
                continue;
            }
            // An empty queue ends a --once run with success; otherwise the store is asked again
            // five times a second.
            if (!job) {
                if (o.once) return 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                continue;
            }
            std::printf("verifying %s\n", job->id.c_str());
            // Into a pipe, stdout is buffered in blocks, so without the flush a reader would see
            // this line late.
            std::fflush(stdout);
            const auto started = std::chrono::steady_clock::now();
            const verify::Verdict v = checkInChild(o, job->claim);
            const double took =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            bool mine = false;
            try {
                // A false result means the decision didn't count, which is printed as "too late
                // for". If the store fails here the verdict is dropped, and the loop goes back to
                // asking for a job.
                mine = store->decide(*job, v.accepted, v.reason);
            } catch (const server::StorageUnavailable& e) {
                retryLater(e);
                continue;
            }
            // The bench looks for " in " and reads the seconds after it, so a change to this
            // ending must be made there too.
            std::printf("%s %s %s%s%s in %.3f s\n", mine ? "decided" : "too late for", job->id.c_str(),
                        v.accepted ? "accepted" : "refused", v.accepted ? "" : ": ", v.reason.c_str(), took);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::cerr << "tilefall-verify: " << e.what() << "\n";
        return 1;
    }
}
