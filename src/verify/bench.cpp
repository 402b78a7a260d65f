/*
 * Measures verifier throughput from end to end. It first records bot-played runs in this process
 * and queues them in a temporary store, then starts the clock and forks the workers, each running
 * the given program with --once until the queue is empty. Their piped output supplies the time of
 * each score, while the store itself tells which scores were accepted.
 */
#include "verify/bench.h"

#include <openssl/evp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/autoplay.h"
#include "backends/headless/headless_runner.h"
#include "content/tables.h"
#include "platform/core/services.h"
#include "platform/store/prefs.h"
#include "progress/keys.h"
#include "replay/run_recorder.h"
#include "scenes/shared/scenes.h"
#include "score_store.h"
#include "service.h"
#include "songgame/ready_music_game_controller.h"
#include "songmenu/select_music_controller.h"
#include "storage.h"

namespace tf::verify {

namespace {

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string base64(const std::string& bytes) {
    // Four characters for every three bytes begun, plus one for the zero that EVP_EncodeBlock
    // appends: 4 bytes need 8 + 1 = 9. The resize below drops that zero again.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(std::size_t(n));
    return out;
}

// Three minutes of the first song, the bot touching nearly every tile, as the song menu starts it.
std::shared_ptr<const replay::Replay> threeMinuteRun(std::uint32_t seed) {
    // Runs are recorded one after another in the same process, so class-wide state left by the
    // last one has to go before the song is chosen.
    resetClassWide();
    SelectMusicController::musicListValue = 0;
    SelectMusicController::rpm = content::songs()[0].rpm;
    ReadyMusicGameController::isReadyGame = true;
    replay::RunRecorder recorder({});
    HeadlessOptions o;
    o.seed = seed;
    o.text = false;
    o.mixAudio = false;
    HeadlessRunner runner(o);
    runner.engine().setWatcher(&recorder);
    runner.engine().prefs().setInt(keys::ReadyTutorials, 1);
    runner.loadScene(kSongGameScene);
    app::AutoplayBot bot(0.995f, seed);
    // 180 seconds at 60 steps each, 10800 in all; the bot acts before each step so that the step
    // sees its touches.
    for (int f = 0; f < 180 * 60; ++f) {
        bot.beforeFrame(runner);
        runner.step();
    }
    recorder.finish(runner.engine());
    runner.engine().setWatcher(nullptr);
    return recorder.last();
}

}  // namespace

int runBench(const std::string& self, int workers, int runs, const std::string& cacheDir) {
    namespace fs = std::filesystem;
    registerGameScenes();
    const fs::path dir = fs::temp_directory_path() / ("tilefall-verify-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string store = "sqlite:" + (dir / "scores.sqlite").string();
    int failures = 0;
    std::vector<std::string> ids;
    {
        // Both handles live only in this block. They are closed before the fork below, because an
        // SQLite connection must not be carried into a child process.
        auto layout = server::openStorage(store);
        auto scores = server::openScoreStore(store);
        for (int i = 0; i < runs; ++i) {
            auto r = threeMinuteRun(std::uint32_t(i + 1));
            if (!r) {
                ++failures;
                continue;
            }
            ids.push_back(scores->add(
                {"bench-" + std::to_string(i), "0", "classic", r->claim.score, base64(replay::encode(*r))}));
        }
    }
    std::vector<int> reads;
    std::vector<pid_t> children;
    const double t0 = now();
    for (int w = 0; w < workers; ++w) {
        int out[2];
        if (::pipe(out) != 0) return 1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]), ::close(out[1]);
            std::vector<std::string> args{"tilefall-verify", "--store", store,
                                          "--once",          "--name",  "bench-" + std::to_string(w)};
            if (!cacheDir.empty()) args.insert(args.end(), {"--cache-dir", cacheDir});
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(self.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        children.push_back(pid);
        reads.push_back(out[0]);
    }
    std::string said;
    // Output is read to its end before the children are waited for: a child blocked on a full pipe
    // would never exit.
    for (int fd : reads) {
        char buf[4096];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) said.append(buf, std::size_t(n));
        ::close(fd);
    }
    for (pid_t pid : children) ::waitpid(pid, nullptr, 0);
    const double wall = now() - t0;
    std::vector<double> each;
    // Picks the seconds out of the verifier's closing lines: "accepted in 1.250 s" yields 1.25.
    // The wording has to match what main prints.
    for (std::size_t at = 0; (at = said.find(" in ", at)) != std::string::npos; at += 4)
        each.push_back(std::strtod(said.c_str() + at + 4, nullptr));
    std::sort(each.begin(), each.end());
    // The index is cut to a whole number: 20 times give 19, the slowest one, and 150 give 148. No
    // times at all give 0.
    const double p99 =
        each.empty() ? 0 : each[std::min(each.size() - 1, std::size_t(0.99 * double(each.size())))];
    {
        auto scores = server::openScoreStore(store);
        for (const auto& id : ids)
            if (auto s = scores->find(id); !s || s->state != server::ScoreState::Accepted) ++failures;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    std::printf("bench: name=verify workers=%d runs=%d runs_per_s=%.2f p99_s=%.3f failures=%d\n", workers,
                runs, double(runs) / wall, p99, failures);
    return failures == 0 ? 0 : 1;
}

}  // namespace tf::verify
