/*
 * Turns a lost window into a press of the pause button; once that press has frozen time and
 * cancelled the count-in, the running test holds back further ones.
 */
#include "songgame/pause_when_away.h"

#include "platform/core/services.h"
#include "platform/input/keyboard.h"
#include "platform/ui/ui.h"
#include "songgame/resume_count_in.h"

namespace tf {

void PauseWhenAway::update() {
    if (!Keyboard::windowLeft() || !pauseButton) return;
    const bool running = Time::timeScale() != 0 || (countIn && countIn->counting());
    if (running) pauseButton->press();
}

}  // namespace tf
