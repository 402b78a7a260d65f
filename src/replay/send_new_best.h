#pragma once
// A new best of a song, on the results panel at the end of its run, goes to the song's board
// with the replay that earned it. The line under the stars says where it stands: "verifying..."
// while the service's verifier has yet to play it again, then the player's place on the board, or
// plainly that it was refused or that the game is offline. The best stays on the device either way.
#include <string>

#include "platform/core/object.h"

namespace tf {
namespace ui {
class Text;
}
namespace results {
class ResultsPanel;
}
}  // namespace tf

namespace tf::replay {

class SendNewBest : public ComponentOf<SendNewBest> {
public:
    static constexpr int kStateAsks = 40;               // how often the score's state is asked for
    static constexpr double kSecondsBetweenAsks = 1.5;  // verifying takes a verifier well under one

    results::ResultsPanel* results = nullptr;
    ui::Text* line = nullptr;

    void start() override;
    void remap(const CloneMap& m) override;

private:
    Routine Sending();
};

}  // namespace tf::replay
