#pragma once
#include "app/options.h"

namespace tf::app {

// Sets the folders, registers the scenes and the sound table. Call once before a run.
void prepare(const Options& options);
int runWindow(const Options& options);
int runHeadless(const Options& options);
int runBenchmark(const Options& options);

// What a headless song-game run did, for its summary line.
struct RunSummary {
    long long frames = 0;
    double simSeconds = 0, wallSeconds = 0;
    int hits = 0, misses = 0, score = 0, lives = 0;
    bool gameOver = false;
};

}  // namespace tf::app
