#pragma once
// A new best of a song on SONG mode's results panel goes to the song's board with the replay that
// earned it; the panel's board line says where it stands (see board_place_line.h).
#include "platform/core/object.h"

namespace tf::results {
class ResultsPanel;
}

namespace tf::replay {

class BoardPlaceLine;

class SendNewBest : public ComponentOf<SendNewBest> {
public:
    results::ResultsPanel* results = nullptr;
    BoardPlaceLine* place = nullptr;

    void start() override;
    void remap(const CloneMap& m) override;
};

}  // namespace tf::replay
