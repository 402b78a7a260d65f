#pragma once
// The line on a panel at the end of a run that says where the run's new best stands on the song's
// board: the run so far goes to the board with its replay, and the line says "verifying..." while
// the service's verifier has yet to play it again, then the player's place, or plainly that it was
// refused or that the game is offline. The best stays on the device either way.
//
// The asking outlives the panel it started on: a WATCH builds the scene again, and the panel that
// comes back after it carries on where the one before it stood, without sending anything twice.
#include <memory>
#include <string>

#include "platform/core/object.h"
#include "replay/replay.h"

namespace tf::ui {
class Text;
}

namespace tf::replay {

class BoardPlaceLine : public ComponentOf<BoardPlaceLine> {
public:
    static constexpr int kStateAsks = 40;               // how often the score's state is asked for
    static constexpr double kSecondsBetweenAsks = 1.5;  // verifying takes a verifier well under one

    // Where one best stands on its way to the board: what was sent, and each answer so far.
    struct Sending;

    ui::Text* line = nullptr;

    // Sends the player's run so far as the best of `song` in `mode`, once the frame that showed the
    // panel has ended. A replay (watched, or played again by a verifier) sends nothing, nor does a
    // player's own song, which no verifier has the notes of.
    void send(int song, Mode mode);
    // Goes on with the sending this line had, if it was not through (a panel shown again).
    void carryOn();
    // Goes on with a sending begun on the same panel before the scene was built again.
    void carryOn(std::shared_ptr<Sending> sending);
    std::shared_ptr<Sending> sending() const { return sending_; }

    void remap(const CloneMap& m) override;

private:
    Routine Asking(std::shared_ptr<Sending> s);
    void ask(std::shared_ptr<Sending> s);
    std::shared_ptr<Sending> sending_;
};

}  // namespace tf::replay
