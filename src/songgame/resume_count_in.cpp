#include "songgame/resume_count_in.h"

#include <algorithm>
#include <string>

#include "platform/core/services.h"
#include "platform/ui/ui.h"
#include "progress/settings.h"

namespace tf {

void ResumeCountIn::Begin() {
    gameObject().setActive(true);
    stopAllRoutines();
    startRoutine(CountIn());
}

// Hiding the object ends the routine with it.
void ResumeCountIn::Cancel() { gameObject().setActive(false); }

bool ResumeCountIn::counting() const { return gameObject().activeInHierarchy(); }

void CountInAtStart::start() {
    if (!countIn) return;
    Time::setTimeScale(0);
    countIn->Begin();
}

void resumeTime(ResumeCountIn* countIn) {
    if (countIn && Settings::load(prefs()).countIn) {
        countIn->Begin();
        return;
    }
    if (Time::timeScale() != 1) Time::setTimeScale(1);
}

Routine ResumeCountIn::CountIn() {
    for (int n = from; n >= 1; --n) {
        number->text = std::to_string(n);
        const double beatStart = Time::realTime();
        // A whisker under the beat, so that 48 frames of 1/60 s make 0.8 s however they round.
        for (double t = 0; t < beatSeconds - 1e-6; t = Time::realTime() - beatStart) {
            const float k = std::min(1.0f, float(t / beatSeconds) * 3);  // springs in over the first third
            const float scale = popScale + (1 - popScale) * (1 - (1 - k) * (1 - k));
            number->transform().localScale = {scale, scale};
            co_await NextFrame();
        }
    }
    Time::setTimeScale(1);
    gameObject().setActive(false);
}

}  // namespace tf
