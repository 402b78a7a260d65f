// Benchmarks in a real window: CPU per frame against an empty window's floor, touch to sound
// through the SDL event queue and the audio device, and the time from process start to the first
// frame on screen.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/autoplay.h"
#include "app/bench/bench_support.h"
#include "app/bench/window_hands.h"
#include "app/run.h"
#include "art/catalog.h"
#include "backends/sdl/sdl_backend.h"
#include "platform/audio/audio.h"
#include "platform/core/scene_loader.h"
#include "platform/store/prefs.h"
#include "platform/ui/camera.h"
#include "scenes/shared/scenes.h"

namespace tf::app {
namespace {

struct Window {
    std::unique_ptr<Backend> backend;
    std::unique_ptr<Engine> engine;
};

// The window and the song game in it, as the song menu starts it.
bool openSongGame(const Options& o, Window& w) {
    std::string why;
    sdl::SdlOptions so;
    so.audioBufferFrames = o.audioBufferFrames;
    w.backend = sdl::createWindowBackend(so, &why);
    if (!w.backend) {
        std::printf("no window: %s\n", why.c_str());
        return false;
    }
    art::setTextRasterizer(&w.backend->text());
    w.engine = std::make_unique<Engine>(EngineOptions{o.seed, true}, Prefs::inMemory(), &w.backend->text());
    songGameLikeTheMenu(*w.engine);
    w.engine->loader().loadNow(*w.engine, kSongGameScene);
    return true;
}

void closeWindow(Window& w) {
    if (!w.backend) return;
    w.backend->stopAudio();
    w.engine.reset();
    art::setTextRasterizer(nullptr);
    w.backend.reset();
}

// The window's frame loop, paced as the game paces it; `frame` runs one frame. Frames shown.
template <class Frame>
long long runFrames(Backend& backend, double seconds, Frame&& frame) {
    std::vector<PointerInput> pointers;
    KeyInput keys;
    long long frames = 0;
    const double end = backend.seconds() + seconds;
    double last = backend.seconds();
    while (backend.seconds() < end) {
        if (!backend.pollEvents(pointers, keys)) break;
        const double t = backend.seconds();
        if (t - last < 1.0 / 240) {
            std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / 240 - (t - last)));
            continue;
        }
        frame(t - last, pointers);
        last = t;
        pointers.clear();
        keys = {};
        ++frames;
    }
    return frames;
}

// CPU seconds of each of the process's threads by name; the threads of a numbered pool
// ("llvmpipe-3") are added up under the pool's name. A thread that ended is not counted.
std::map<std::string, double> cpuByThreadName() {
    std::map<std::string, double> byName;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (!std::getline(comm, name)) continue;
        while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) name.pop_back();
        if (name.size() > 1 && name.back() == '-') name.pop_back();
        // Nanoseconds on a CPU; the tick counts of `stat` are far coarser.
        std::ifstream sched(task.path() / "schedstat");
        double ns = 0;
        if (sched >> ns) byName[name] += ns * 1e-9;
    }
    return byName;
}

struct Cost {
    long long frames = 0;
    double process = 0, thread = 0;  // CPU seconds
    std::map<std::string, double> byThread;
    double perFrame(double s) const { return frames ? 1e3 * s / double(frames) : 0; }

    void addThreads(const std::map<std::string, double>& before, const std::map<std::string, double>& after) {
        for (const auto& [name, seconds] : after) {
            auto it = before.find(name);
            byThread[name] += seconds - (it == before.end() ? 0 : it->second);
        }
    }
};

}  // namespace

// The song game with the bot against an empty window, round by round in the same window.
int windowBench(const Options& o) {
    Window w;
    if (!openSongGame(o, w)) {
        BenchLine("window").add("failures", 1LL).print();
        return 1;
    }
    AutoplayBot bot(1.0f, o.seed);
    WindowHands hands(*w.engine, *w.backend, false);
    // The floor is what a program showing empty frames costs: each one cleared and shown whole.
    DrawList empty;
    empty.clearColor = w.engine->drawList().clearColor;
    empty.repaintAll = true;
    Cost game, floor;
    const double round = std::max(1.0, o.seconds / o.runs);
    long long stood = 0;
    for (int r = 0; r < o.runs; ++r) {
        w.backend->startAudio(w.engine->mixer());
        auto threads0 = cpuByThreadName();
        double p0 = processCpuSeconds(), t0 = threadCpuSeconds();
        game.frames += runFrames(*w.backend, round, [&](double dt, std::vector<PointerInput>& pointers) {
            bot.beforeFrame(hands);
            pointers.insert(pointers.end(), hands.direct.begin(), hands.direct.end());
            hands.direct.clear();
            w.engine->frame(dt, pointers);
            if (w.engine->timeScale() == 0) ++stood;
            w.backend->present(w.engine->drawList());
        });
        game.process += processCpuSeconds() - p0;
        game.thread += threadCpuSeconds() - t0;
        game.addThreads(threads0, cpuByThreadName());
        w.backend->stopAudio();
        threads0 = cpuByThreadName();
        p0 = processCpuSeconds(), t0 = threadCpuSeconds();
        floor.frames += runFrames(*w.backend, round,
                                  [&](double, std::vector<PointerInput>&) { w.backend->present(empty); });
        floor.process += processCpuSeconds() - p0;
        floor.thread += threadCpuSeconds() - t0;
        floor.addThreads(threads0, cpuByThreadName());
    }
    const std::string painting = sdl::paintingOf(*w.backend);
    closeWindow(w);
    const double ratio = game.perFrame(game.process) / std::max(1e-9, floor.perFrame(floor.process));
    const double threadRatio = game.perFrame(game.thread) / std::max(1e-9, floor.perFrame(floor.thread));
    std::printf(
        "bench window: song game %lld frames, process CPU %.3f ms a frame, game thread %.3f ms a frame; "
        "empty window %lld frames, process %.3f ms, thread %.3f ms; %d rounds of %.1f s each\n",
        game.frames, game.perFrame(game.process), game.perFrame(game.thread), floor.frames,
        floor.perFrame(floor.process), floor.perFrame(floor.thread), o.runs, round);
    std::vector<std::pair<double, std::string>> busiest;
    for (const auto& [name, seconds] : game.byThread) busiest.push_back({seconds, name});
    std::sort(busiest.rbegin(), busiest.rend());
    std::string threads;
    for (const auto& [seconds, name] : busiest) {
        char part[160];
        std::snprintf(part, sizeof part, "%s%s %.3f (%.3f)", threads.empty() ? "" : ", ", name.c_str(),
                      game.perFrame(seconds), floor.perFrame(floor.byThread[name]));
        threads += part;
    }
    std::printf("bench window: painting with %s; ms a frame by thread, song game (empty window): %s\n",
                painting.c_str(), threads.c_str());
    BenchLine("window")
        .add("ratio", ratio, 2)
        .add("thread_ratio", threadRatio, 2)
        .add("process_ms", game.perFrame(game.process))
        .add("thread_ms", game.perFrame(game.thread))
        .add("floor_process_ms", floor.perFrame(floor.process))
        .add("floor_thread_ms", floor.perFrame(floor.thread))
        .add("frames", game.frames)
        .add("floor_frames", floor.frames)
        .add("failures", stood + (game.frames == 0 || floor.frames == 0 ? 1 : 0))
        .add("painting", painting)
        .print();
    return 0;
}

// From a touch's SDL event to the block that holds the first audible sample of its sound, as the
// audio device takes it. Uses SDL's dummy audio driver unless SDL_AUDIODRIVER names another, so
// it runs where there is no sound card; the dummy driver asks for blocks at the real rate.
int deviceLatencyBench(const Options& o) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Window w;
    if (!openSongGame(o, w)) {
        BenchLine("device-latency").add("failures", 1LL).print();
        return 1;
    }
    struct Heard {
        double at;  // when the block holding the sound's first sample was mixed for the device
        long long attack;
    };
    std::mutex mutex;
    std::deque<Heard> heard;  // one-shot sounds, as the device took them
    w.engine->mixer().setVoiceStartListener([&](const Mixer::VoiceStart& v) {
        if (v.loop) return;
        long long attack = 0;
        while (attack < v.clip->frames() && std::fabs(v.clip->samples[2 * std::size_t(attack)]) < 1e-4f &&
               std::fabs(v.clip->samples[2 * std::size_t(attack) + 1]) < 1e-4f)
            ++attack;
        std::lock_guard lock(mutex);
        heard.push_back({now(), attack});
    });
    AutoplayBot bot(1.0f, o.seed);
    WindowHands hands(*w.engine, *w.backend, true);
    std::deque<double> touches;  // when each touch's event went into the queue
    hands.onDown = [&] { touches.push_back(now()); };
    long long counted = 0, failures = 0;
    double sum = 0, worst = 0;
    auto settle = [&](double t, bool last) {
        std::lock_guard lock(mutex);
        while (!touches.empty()) {
            const double touched = touches.front();
            while (!heard.empty() && heard.front().at < touched) heard.pop_front();
            if (!heard.empty() && heard.front().at < touched + 0.2) {
                // The sound's first audible sample is `attack` frames into the device's stream.
                const double ms =
                    1e3 * (heard.front().at - touched + double(heard.front().attack) / kAudioRate);
                heard.pop_front();
                ++counted;
                sum += ms;
                worst = std::max(worst, ms);
            } else if (last || t > touched + 0.2) {
                ++failures;
            } else {
                break;
            }
            touches.pop_front();
        }
    };
    w.backend->startAudio(w.engine->mixer());
    runFrames(*w.backend, o.seconds, [&](double dt, std::vector<PointerInput>& pointers) {
        bot.beforeFrame(hands);
        w.engine->frame(dt, pointers);
        w.backend->present(w.engine->drawList());
        settle(now(), false);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    settle(now(), true);
    w.engine->mixer().setVoiceStartListener(nullptr);
    closeWindow(w);
    std::printf(
        "bench device-latency: %lld touches heard, %lld never heard; SDL touch event to the device's "
        "block with the first audible sample: mean %.2f ms, worst %.2f ms (buffer %d frames)\n",
        counted, failures, counted ? sum / double(counted) : 0.0, worst, o.audioBufferFrames);
    BenchLine("device-latency")
        .add("touches", counted + failures)
        .add("mean_ms", counted ? sum / double(counted) : 0.0)
        .add("worst_ms", worst)
        .add("failures", failures + (counted + failures == 0 ? 1 : 0))
        .print();
    return 0;
}

void reportStartup(sdl::Window& window, const char* name) {
    const double frame = secondsSinceProcessStart();
    const bool open = window.waitForAudio(10);
    const double sound = secondsSinceProcessStart();
    BenchLine(name)
        .add("frame_ms", 1e3 * frame, 1)
        .add("sound_ms", 1e3 * sound, 1)
        .add("sound_device", open ? "open" : "missing")
        .add("failures", open ? 0LL : 1LL)
        .print();
}

// One fresh process: the game to its first frame, or the floor (a window and an audio device
// that show one empty frame).
int startupProbe(const Options& o) {
    if (o.bench == "startup-game") {
        Options game = o;
        game.bench.clear();
        game.stopAfterFirstFrame = true;
        return runWindow(game);
    }
    std::string why;
    sdl::SdlOptions so;
    so.audioBufferFrames = o.audioBufferFrames;
    so.width = so.height = 0;  // the size the game opens at
    auto backend = sdl::createWindowBackend(so, &why);
    if (!backend) {
        std::printf("no window: %s\n", why.c_str());
        return 1;
    }
    struct Silence final : AudioSink {
        void mix(float* out, int frames) override {
            std::memset(out, 0, sizeof(float) * 2 * std::size_t(frames));
        }
    } silence;
    backend->startAudio(silence);
    DrawList empty;
    empty.clearColor = Color{0.02f, 0.02f, 0.05f, 1};
    std::vector<PointerInput> pointers;
    KeyInput keys;
    backend->pollEvents(pointers, keys);
    backend->present(empty);
    reportStartup(*backend, "startup-floor");
    backend->stopAudio();
    return 0;
}

// Process start to the first frame on screen: the game against the floor, alternating, each a
// fresh process; medians of each. Both open the window and the audio device the same way, the
// device on a thread of its own; when the device is open, and when both are, is reported beside.
int startupBench(const Options& o) {
    std::string common =
        " --seed " + std::to_string(o.seed) + " --audio-buffer " + std::to_string(o.audioBufferFrames);
    if (!o.cacheDir.empty()) common += " --cache-dir '" + o.cacheDir + "'";
    // The game keeps a store; a benchmark must not write into a player's.
    const std::string data =
        o.dataDir.empty() ? "/tmp/tilefall-startup-" + std::to_string(getpid()) : o.dataDir;
    common += " --data-dir '" + data + "'";
    struct Start {
        double frame = -1, sound = -1;
        double ready() const { return std::max(frame, sound); }
    };
    auto probe = [&](const char* which) -> Start {
        const std::string command =
            ownExecutable() + " --bench " + std::string(which) + common + " 2>/dev/null";
        FILE* child = popen(command.c_str(), "r");
        if (!child) return {};
        Start s;
        char buffer[512], name[32];
        int failed = 1;
        while (std::fgets(buffer, sizeof buffer, child)) {
            Start seen;
            if (std::sscanf(buffer, "bench: name=%31s frame_ms=%lf sound_ms=%lf sound_device=%*s failures=%d",
                            name, &seen.frame, &seen.sound, &failed) == 4 &&
                std::strcmp(name, which) == 0 && failed == 0)
                s = seen;
        }
        if (pclose(child) != 0) return {};
        return s;
    };
    std::vector<Start> game, floor;
    int failures = 0;
    probe("startup-game");  // the first run may fill the sound cache and warm the disk
    for (int r = 0; r < o.runs; ++r) {
        for (const char* which : {"startup-floor", "startup-game"}) {
            const Start s = probe(which);
            if (s.frame < 0 || s.sound < 0) {
                ++failures;
                continue;
            }
            (std::strcmp(which, "startup-game") == 0 ? game : floor).push_back(s);
        }
    }
    if (o.dataDir.empty()) std::system(("rm -rf '" + data + "'").c_str());
    auto median = [](const std::vector<Start>& starts, double (*of)(const Start&)) {
        std::vector<double> v;
        for (const Start& s : starts) v.push_back(of(s));
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    auto ready = [](const Start& s) { return s.ready(); };
    auto frame = [](const Start& s) { return s.frame; };
    auto sound = [](const Start& s) { return s.sound; };
    // The first frame on screen is what a player waits for; the sound device, which opens beside
    // it, is reported too, and when both are there.
    const double g = median(game, frame), f = median(floor, frame);
    const double gReady = median(game, ready), fReady = median(floor, ready);
    std::printf(
        "bench startup: process start to the first frame shown, median of %zu: game %.1f ms, window and "
        "audio device alone %.1f ms; the sound device open at %.1f and %.1f ms, both ready at %.1f and %.1f "
        "ms; process start times are in %ld ms steps\n",
        game.size(), g, f, median(game, sound), median(floor, sound), gReady, fReady,
        1000 / sysconf(_SC_CLK_TCK));
    BenchLine("startup")
        .add("ratio", f > 0 ? g / f : 0.0, 2)
        .add("game_ms", g, 1)
        .add("floor_ms", f, 1)
        .add("runs", (long long)o.runs)
        .add("failures", (long long)failures)
        .add("game_sound_ms", median(game, sound), 1)
        .add("floor_sound_ms", median(floor, sound), 1)
        .add("ready_ratio", fReady > 0 ? gReady / fReady : 0.0, 2)
        .add("game_ready_ms", gReady, 1)
        .add("floor_ready_ms", fReady, 1)
        .print();
    return 0;
}

// From the player's close (SDL's quit event, as the close button or a SIGTERM gives it) to the end
// of the process, which saves the window's place and flushes the store on the way: fresh game
// processes, each closed after `--seconds` of the main menu (default 1.5). The clock is the
// system's monotonic one, shared by the processes.
namespace {
double wallNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

int quitBench(const Options& o) {
    std::string common =
        " --seed " + std::to_string(o.seed) + " --audio-buffer " + std::to_string(o.audioBufferFrames);
    if (!o.cacheDir.empty()) common += " --cache-dir '" + o.cacheDir + "'";
    const std::string data = o.dataDir.empty() ? "/tmp/tilefall-quit-" + std::to_string(getpid()) : o.dataDir;
    common += " --data-dir '" + data + "'";
    const double after = o.seconds == 30 ? 1.5 : o.seconds;  // 30 is --seconds' default
    char wait[32];
    std::snprintf(wait, sizeof wait, " --seconds %.2f", after);
    std::vector<double> ms;
    int failures = 0, savedPlaces = 0;
    for (int r = 0; r < o.runs; ++r) {
        const std::string command = ownExecutable() + " --bench quit-probe" + common + wait + " 2>/dev/null";
        FILE* child = popen(command.c_str(), "r");
        if (!child) {
            ++failures;
            continue;
        }
        double asked = -1;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, child))
            if (std::sscanf(buffer, "quit asked at %lf", &asked) == 1) {
            }
        const int status = pclose(child);
        const double ended = wallNow();
        if (status != 0 || asked < 0) {
            ++failures;
            continue;
        }
        ms.push_back(1e3 * (ended - asked));
        // What the goodbye saves must be in the file once the process is gone.
        auto store = Prefs::open(std::string(data) + "/prefs.sqlite");
        savedPlaces += store->hasKey("settings.window");
        store.reset();
    }
    if (o.dataDir.empty()) std::system(("rm -rf '" + data + "'").c_str());
    std::sort(ms.begin(), ms.end());
    const double median = ms.empty()      ? 0
                          : ms.size() % 2 ? ms[ms.size() / 2]
                                          : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
    const double worst = ms.empty() ? 0 : ms.back();
    const long long over = std::count_if(ms.begin(), ms.end(), [](double v) { return v >= 300; });
    std::printf("bench quit: close to process end over %zu runs: median %.1f ms, worst %.1f ms\n", ms.size(),
                median, worst);
    BenchLine("quit")
        .add("median_ms", median, 1)
        .add("worst_ms", worst, 1)
        .add("over_300ms", over)
        .add("store_saved", (long long)savedPlaces)
        .add("runs", (long long)o.runs)
        .add("failures", (long long)failures)
        .print();
    return failures == 0 && over == 0 ? 0 : 1;
}

int quitProbe(const Options& o) {
    Options game = o;
    game.bench.clear();
    game.quitAfterSeconds = o.seconds;
    return runWindow(game);
}

}  // namespace tf::app
