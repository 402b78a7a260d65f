#pragma once
// Replays from the command line (--replay FILE): headless, printing the run's summary line, or in
// the window with its sound. Also the headless player the verifier and the tests use.
#include <optional>
#include <string>

#include "app/options.h"
#include "replay/replay.h"

namespace tf::app {

struct ReplayRunOptions {
    bool mixAudio = false;
    bool render = false;
};

// Plays the replay headless to its last frame. nullopt and why when this build can't play it, or
// when its music clock is not one its run could have had (see replay_playback.h).
std::optional<replay::Result> playReplayHeadless(const replay::Replay& r, std::string& why,
                                                 ReplayRunOptions options = {});

// "summary: frames=... paused=..." as a headless run prints it (without the newline).
std::string summaryLine(const replay::Result& r, double simSeconds, double wallSeconds);

int runReplay(const Options& options);

}  // namespace tf::app
