#pragma once
// The count-in after RESUME: time stays frozen while 3, 2, 1 count down over the field, then the
// game runs on. A player coming back from the pause panel finds the tiles where they left them and
// has a moment to put their fingers back before the bottom ones arrive. Whether it runs is the
// player's setting (`Settings::countIn`); the game controller asks for it.
#include "platform/core/object.h"

namespace tf {

namespace ui {
class Text;
}

// On the count-in's own object, which is shown only while it counts.
class ResumeCountIn : public ComponentOf<ResumeCountIn> {
public:
    ui::Text* number = nullptr;
    int from = 3;
    float beatSeconds = 0.8f;  // real time: game time stands still meanwhile
    float popScale = 1.35f;    // each number springs in from this size

    // Shows the count and starts it; time runs again at its end.
    void Begin();
    // Stops the count and hides it, time still frozen (the game was paused again).
    void Cancel();
    bool counting() const;

    Routine CountIn();

    void remap(const CloneMap& m) override { m(number); }
};

// A game that must not begin with a note already falling: time stands still from its first frame
// under the count-in, whatever the resume setting, and runs at its end. On an object of its own.
class CountInAtStart : public ComponentOf<CountInAtStart> {
public:
    ResumeCountIn* countIn = nullptr;
    void start() override;
    void remap(const CloneMap& m) override { m(countIn); }
};

// Time runs again after the game was frozen: through the count-in when there is one and the
// player's setting asks for it (time stays frozen meanwhile), else at once. Every resume of a run
// goes through here, so the setting means the same after a continue as after RESUME.
void resumeTime(ResumeCountIn* countIn);

}  // namespace tf
