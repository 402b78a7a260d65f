#include "app/window_session.h"

#include <chrono>
#include <thread>

#include "platform/audio/audio.h"
#include "platform/store/prefs.h"
#include "progress/keys.h"
#include "progress/settings.h"
#include "replay/replay.h"

namespace tf::app {

WindowSession::WindowSession(std::unique_ptr<sdl::Window> window, std::unique_ptr<Engine> engine)
    : window_(std::move(window)), engine_(std::move(engine)) {}

WindowSession::~WindowSession() { close(); }

void WindowSession::placeAndShow() {
    Prefs& prefs = engine_->prefs();
    if (auto place = sdl::parseWindowPlace(prefs.getString(keys::settings::window))) window_->moveTo(*place);
    const bool full = Settings::load(prefs).fullscreen;
    engine_->requestFullscreen(full);
    window_->show();
    followFullscreenWish();
    window_->startAudio(engine_->mixer());
    window_->present(engine_->drawList());
    last_ = window_->seconds();
}

// F11 and Alt+Enter work on every screen, typing or not, so they are taken here and not by a scene.
void WindowSession::takeWindowKeys(const KeyInput& keys) {
    if (keys.focusLost) altHeld_ = false;
    for (const KeyEvent& k : keys.keyEvents) {
        if (k.name == "Left Alt" || k.name == "Right Alt") altHeld_ = k.down;
        if (!k.down || k.repeat) continue;
        if (k.name == "F11" || (altHeld_ && (k.name == "Return" || k.name == "Keypad Enter")))
            engine_->requestFullscreen(!engine_->fullscreenWanted());
    }
}

void WindowSession::followFullscreenWish() {
    const bool wanted = engine_->fullscreenWanted();
    if (wanted == fullscreen_) return;
    fullscreen_ = wanted;
    window_->setFullscreen(wanted);
    engine_->prefs().setInt(keys::settings::fullscreen, wanted ? 1 : 0);
}

bool WindowSession::frame() {
    if (closed_) return false;
    // Input gathers until a frame uses it, so nothing polled between frames is lost.
    if (!window_->pollEvents(pointers_, keys_) || engine_->quitRequested()) return false;
    const double now = window_->seconds();
    // Frame lengths a replay can write down exactly, so that the run can be played again as it was.
    const double dt = replay::representableFrameSeconds(now - last_);
    // Without vsync (a virtual display), don't spin faster than the screen could show.
    if (dt < 1.0 / 240) {
        std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / 240 - dt));
        return true;
    }
    last_ = now;
    takeWindowKeys(keys_);
    engine_->setFrameShownAfter(shownAfter_.seconds());
    engine_->frame(dt, pointers_, keys_);
    pointers_.clear();
    keys_ = {};
    followFullscreenWish();
    window_->present(engine_->drawList());
    shownAfter_.add(window_->lastShownAt() - now);
    return !engine_->quitRequested();
}

bool WindowSession::close() {
    if (closed_) return true;
    closed_ = true;
    // A replay being watched gives the player's store back first: the window's place is theirs.
    engine_->setStandIn(nullptr);
    Prefs& prefs = engine_->prefs();
    prefs.setString(keys::settings::window, sdl::formatWindowPlace(window_->place()));
    // The window goes first: the player sees it close at once, whatever the rest takes.
    const bool audioClosed = window_->closeQuickly(kAudioCloseSeconds);
    prefs.checkpoint();
    engine_.reset();
    return audioClosed;
}

}  // namespace tf::app
