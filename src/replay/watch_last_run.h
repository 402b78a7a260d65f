#pragma once
// WATCH on a panel at the end of a run: the run is played again in the game from its start (see
// watched_replay.h), and the panel comes back as the player left it.
#include "platform/core/object.h"

namespace tf::replay {

class WatchLastRun : public ComponentOf<WatchLastRun> {
public:
    GameObject* panel = nullptr;  // the panel WATCH is on

    // Only a run being recorded can be watched: in a replay (played, watched or verified) the tap
    // that once started a watch does nothing, so the replay ends as the run did.
    void OnClickWatch();

    void remap(const CloneMap& m) override { m(panel); }
};

}  // namespace tf::replay
