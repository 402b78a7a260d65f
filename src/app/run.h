#pragma once
#include "app/options.h"

namespace tf::app {

// Sets the folders, registers the scenes and the sound table. Call once before a run.
void prepare(const Options& options);
int runWindow(const Options& options);
int runHeadless(const Options& options);
int runBenchmark(const Options& options);
// --import, --export-melody and --melody-code: the player's own music from the command line.
bool isMyMusicCommand(const Options& options);
int runMyMusicCommand(const Options& options);

}  // namespace tf::app
