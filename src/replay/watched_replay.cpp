#include "replay/watched_replay.h"

#include <algorithm>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_loader.h"
#include "platform/input/keyboard.h"
#include "platform/store/prefs.h"
#include "platform/ui/screen.h"
#include "progress/settings.h"
#include "replay/replay_setup.h"

namespace tf::replay {

namespace {
bool skipAsked(const KeyInput& keys) {
    return std::any_of(keys.keyEvents.begin(), keys.keyEvents.end(), [](const KeyEvent& k) {
        return k.down && !k.repeat &&
               (Keyboard::sameKey(k.name, "Escape") || Keyboard::sameKey(k.name, "AC Back"));
    });
}
}  // namespace

WatchedReplay::WatchedReplay(std::shared_ptr<const Replay> run, std::function<void(Scene&)> comeBack)
    : run_(std::move(run)), comeBack_(std::move(comeBack)), playback_(run_) {}

WatchedReplay::~WatchedReplay() {
    if (engine_ && !finished_) {
        recordedClock_.reset();
        engine_->replacePrefs(std::move(playerPrefs_));
        engine_->setWatcher(recorder_);
    }
}

void WatchedReplay::begin(Engine& engine) {
    engine_ = &engine;
    playerPrefs_ = engine.replacePrefs(Prefs::inMemory());
    fillStore(engine.prefs(), *run_);
    // The run is heard at the player's volumes, which are not the run's to change.
    const Settings mine = Settings::load(*playerPrefs_);
    Settings watched = Settings::load(engine.prefs());
    watched.masterVolume = mine.masterVolume;
    watched.musicVolume = mine.musicVolume;
    watched.effectsVolume = mine.effectsVolume;
    watched.fullscreen = mine.fullscreen;
    watched.save(engine.prefs());
    // What is watched is not a run of the player's: nothing of it is recorded.
    recorder_ = engine.watcher();
    engine.setWatcher(nullptr);
    screenWidth_ = Screen::layout().drawableWidth;
    screenHeight_ = Screen::layout().drawableHeight;
    Screen::resize(run_->start.screenWidth, run_->start.screenHeight);
    applyStart(engine, *run_);
    // Its tiles keep to the clock the run had; nothing of it reaches the recorder's.
    recordedClock_.emplace(engine.mixer(), playback_);
    engine.loader().loadNow(engine, run_->choices.scene);
}

void WatchedReplay::end(Engine& engine) {
    playback_.handBackClock(engine.mixer());
    recordedClock_.reset();
    engine.replacePrefs(std::move(playerPrefs_));
    engine.setWatcher(recorder_);
    if (screenWidth_ != Screen::layout().drawableWidth || screenHeight_ != Screen::layout().drawableHeight)
        Screen::resize(screenWidth_, screenHeight_);
    finished_ = true;
    if (comeBack_) comeBack_(engine.scene());
}

void WatchedReplay::play(Engine& engine, double realSeconds, const std::vector<PointerInput>&,
                         const KeyInput& keys) {
    if (finished_) return;
    if (!engine_) begin(engine);
    // SONG mode's music is heard as the sound device (or the headless runner) plays it, a frame's
    // worth at a time: such a run is watched to its end.
    const bool skip = run_->choices.mode != Mode::Song && skipAsked(keys);
    // A frame the run took longer over than that is still waited for, however long it was.
    const double next = playback_.done() ? 0 : run_->frameSeconds[playback_.frame()];
    due_ = std::min(due_ + realSeconds, std::max(kMostBehindSeconds, next));
    // The first frame runs with the scene it starts, as the run's did.
    while (!playback_.done() &&
           (skip || playback_.frame() == 0 || due_ >= run_->frameSeconds[playback_.frame()])) {
        const PlaybackFrame f = playback_.next();
        due_ = std::max(0.0, due_ - f.seconds);
        if (f.screenWidth > 0) Screen::resize(f.screenWidth, f.screenHeight);
        engine.frame(f.seconds, *f.pointers, *f.keys);
    }
    if (playback_.done()) end(engine);
}

}  // namespace tf::replay
