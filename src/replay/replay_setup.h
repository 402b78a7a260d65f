#pragma once
// Puts an engine where a recorded run began: the choices the menus handed over, the balances and
// settings it saw, its clock and random generators. Then the run's scene is built and its frames
// are fed (replay_playback.h).
#include <string>

#include "platform/audio/audio_clip.h"
#include "replay/replay.h"

namespace tf {
class Engine;
class Prefs;
}  // namespace tf

namespace tf::replay {

// Why this build cannot play the replay ("" when it can): other content, or a hit sound it lacks.
std::string unplayableReason(const Replay& r);

// The store a replay plays in: in memory, holding what the run saw.
void fillStore(Prefs& prefs, const Replay& r);
// The class-wide choices, the clock and the random generators; call just before building the scene.
void applyStart(Engine& engine, const Replay& r);

// The class-wide choices as they are now, to put back after a replay watched inside the game.
class ChoicesAside {
public:
    ChoicesAside();
    ~ChoicesAside();

private:
    Choices saved_;
    std::vector<ClipPtr> hitClips_;
};

}  // namespace tf::replay
