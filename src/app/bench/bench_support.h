#pragma once
// Shared by the benchmarks: clocks, the scenes started as their menus start them, and the one
// result line every benchmark ends with.
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/options.h"
#include "platform/core/engine.h"

namespace tf {
class HeadlessRunner;
}
namespace tf::sdl {
class Window;
}

namespace tf::app {

inline double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// CPU seconds used so far by the whole process, and by the calling thread alone.
double processCpuSeconds();
double threadCpuSeconds();
// Seconds since this process started, by the kernel's own start time for it.
double secondsSinceProcessStart();

// This program's own file, for benchmarks that start fresh copies of it.
std::string ownExecutable();

// The song game with the first song, as the song menu starts it.
void songGameLikeTheMenu(Engine& engine);
void songGameLikeTheMenu(HeadlessRunner& r);
// The free melody game with a seven-note melody, as the melody menu starts it.
void melodyGameLikeTheMenu(HeadlessRunner& r);

// "bench: name=NAME key=value ...", the last line of every benchmark.
class BenchLine {
public:
    explicit BenchLine(std::string name) : name_(std::move(name)) {}
    BenchLine& add(const std::string& key, double value, int decimals = 3);
    BenchLine& add(const std::string& key, long long value);
    BenchLine& add(const std::string& key, const std::string& word);  // one word, no spaces
    void print() const;

private:
    std::string name_;
    std::vector<std::pair<std::string, std::string>> fields_;
};

int fpsBench(const Options& o, bool melody);
int cpuBench(const Options& o);
int latencyBench(const Options& o, bool melody);
int scenesBench(const Options& o);
int sceneVisits(const Options& o);  // one fresh process's visits, for scenesBench
int windowBench(const Options& o);
int deviceLatencyBench(const Options& o);
int startupBench(const Options& o);
int startupProbe(const Options& o);  // one fresh process's start, for startupBench
// A start-up probe's bench line (`name` startup-game or startup-floor), once its first frame is on
// screen: when that was, and when the sound device was open (it opens on a thread of its own, so
// either may come first); a device still missing after 10 s is a failure.
void reportStartup(sdl::Window& window, const char* name);
int quitBench(const Options& o);
int quitProbe(const Options& o);      // one fresh process closed after a while, for quitBench
int midiReadBench(const Options& o);  // reading players' MIDI files of millions of events
int chartBench(const Options& o);     // SONG mode charts: their making time and sameness
int chartSyncBench(const Options& o);
int importBench(const Options& o);  // a MIDI file dropped on the song menu: its import and the worst frame //
                                    // SONG mode: tiles at the hit line against their notes' samples

}  // namespace tf::app
