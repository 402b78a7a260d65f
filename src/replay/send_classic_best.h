#pragma once
// CLASSIC's game-over panel: each time it shows a run score above the song's kept CLASSIC best,
// that best is kept and the run so far goes to the song's board (see board_place_line.h). A
// continue that ends higher sends again; one that does not leaves the line as it stood.
#include "platform/core/object.h"

namespace tf::replay {

class BoardPlaceLine;

class SendClassicBest : public ComponentOf<SendClassicBest> {
public:
    BoardPlaceLine* place = nullptr;

    void onEnable() override;
    void remap(const CloneMap& m) override { m(place); }
};

}  // namespace tf::replay
