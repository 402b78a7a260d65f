#include "replay/send_new_best.h"

#include "replay/board_place_line.h"
#include "results/results_panel.h"

namespace tf::replay {

// The panel is shown once per run, having kept the best it shows.
void SendNewBest::start() {
    if (results && place && results->newBest) place->send(results->song, Mode::Song);
}

void SendNewBest::remap(const CloneMap& m) {
    m(results);
    m(place);
}

}  // namespace tf::replay
