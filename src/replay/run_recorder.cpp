/*
 * Builds up a Replay while the engine plays: sceneBuilding opens it with the run's starting state,
 * frameInput adds each frame's length and input, reading adds the music clock's values, and finish
 * closes it and keeps it. While current_ is null, the other calls record nothing. frameInput has
 * to run before the readings of its frame, because a reading is filed under the last frame added.
 * A run that passes a limit is dropped whole, not cut short.
 */
#include "replay/run_recorder.h"

#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/store/prefs.h"
#include "platform/ui/screen.h"
#include "progress/keys.h"
#include "progress/settings.h"
#include "replay/content_identity.h"
#include "replay/current_choices.h"
#include "replay/replay_library.h"
#include "songmenu/select_music_controller.h"
#include "songmode/play_mode.h"
#include "tiles/score_manager.h"

namespace tf::replay {

Result currentResult(Engine& engine) {
    Result r;
    const ScoreManager* sm = ScoreManager::Instance;
    r.hits = sm ? sm->starSliderValue : 0;
    r.lives = ScoreManager::comboScore;
    // Taken from the lives rather than counted: 1 life left gives 3 - 1 = 2 misses.
    r.misses = sm ? 3 - r.lives : 0;
    r.score = engine.prefs().getInt(keys::Skor);
    r.gameOver = sm && r.lives <= 0;
    r.paused = engine.timeScale() == 0;
    r.gameSeconds = engine.gameTime();
    return r;
}

RunRecorder::RunRecorder(std::filesystem::path folder, std::string build)
    : folder_(std::move(folder)), build_(std::move(build)) {
    active_ = this;
}

RunRecorder::~RunRecorder() {
    // A recorder made later may have taken the slot, which must then stay its own.
    if (active_ == this) active_ = nullptr;
}

void RunRecorder::sceneBuilding(Engine& engine, int index) {
    if (current_) finish(engine);
    const auto id = contentIdentity(index, SelectMusicController::musicListValue);
    if (!id) return;
    auto r = std::make_unique<Replay>();
    r->content = *id;
    r->build = build_;
    Choices& c = r->choices;
    c = currentChoices();
    c.scene = index;
    c.mode = index == 5 && songmode::chosenPlayMode(engine.prefs()) == songmode::PlayMode::Song
                 ? Mode::Song
                 : Mode::Classic;
    if (index != 5) c.song = 0;
    if (index != 3) c.melody.clear();
    Start& s = r->start;
    const Prefs& prefs = engine.prefs();
    s.gold = prefs.getInt(keys::EnYuksekSkor);
    s.diamonds = prefs.getInt(keys::diaSkor);
    s.best = prefs.getInt(keys::BestSkor);
    s.tutorialSeen = prefs.hasKey(keys::ReadyTutorials);
    const Settings settings = Settings::load(prefs);
    s.countIn = settings.countIn;
    s.audioOffsetMs = settings.audioOffsetMs;
    for (std::size_t i = 0; i < s.columnKeys.size(); ++i) s.columnKeys[i] = settings.columnKeys[i];
    // Taken before the scene is built, as applyStart restores them at that same point in a replay.
    s.clock = engine.clock();
    s.random = engine.random().state();
    s.effectsRandom = engine.effectsRandom().state();
    s.screenWidth = lastWidth_ = Screen::layout().drawableWidth;
    s.screenHeight = lastHeight_ = Screen::layout().drawableHeight;
    current_ = std::move(r);
    engine.mixer().setClockKeeper(this);
}

void RunRecorder::drop(const char* why) {
    Log::info(std::string("replay: this run is not recorded (") + why + " cannot be kept)");
    current_.reset();
}

void RunRecorder::frameInput(Engine&, double dt, const std::vector<PointerInput>& pointers,
                             const KeyInput& keys) {
    if (!current_) return;
    // Past what a replay holds, or a clock this recorder can't write down exactly: such a run
    // would not play back as it was, so none is kept.
    if (current_->frameSeconds.size() >= kMaxFrames) return drop("its length");
    if (representableFrameSeconds(dt) != dt) return drop("a frame length");
    readingsInFrame_ = 0;
    // Read before the push: with 10 lengths held this frame is number 10, the same as size() - 1
    // in reading() afterwards.
    const auto frame = std::uint32_t(current_->frameSeconds.size());
    current_->frameSeconds.push_back(dt);
    const ScreenLayout& screen = Screen::layout();
    const bool resized = screen.drawableWidth != lastWidth_ || screen.drawableHeight != lastHeight_;
    const bool anyKeys = !keys.keyEvents.empty() || !keys.text.empty() || keys.backspace || keys.enter ||
                         keys.focusLost || keys.focusGained || keys.minimised || keys.restored ||
                         !keys.wheel.empty();
    // Quiet frames store only their length, which is why each input carries its frame number.
    if (pointers.empty() && !anyKeys && !resized) return;
    FrameInput in;
    in.frame = frame;
    in.pointers = pointers;
    in.keys = keys;
    // anyKeys leaves dropped files out too, so none of them reaches the replay.
    in.keys.droppedFiles.clear();
    if (resized) {
        in.screenWidth = lastWidth_ = screen.drawableWidth;
        in.screenHeight = lastHeight_ = screen.drawableHeight;
    }
    current_->inputs.push_back(std::move(in));
}

double RunRecorder::reading(const PlayedReading& r) {
    // Covers readings taken before the first frame, which have no frame to go under, and those
    // after a drop, when the recorder may still be the mixer's keeper.
    if (!current_ || current_->frameSeconds.empty()) return r.device;
    // The negated range test also catches NaN, which would slip through a test for being too small
    // or too large.
    if (++readingsInFrame_ > kMaxReadingsInAFrame || current_->clock.size() >= 2 * kMaxFrames ||
        !(r.device >= 0 && r.device <= kMaxClockSeconds)) {
        drop("the music's clock");
        return r.device;
    }
    current_->clock.push_back({std::uint32_t(current_->frameSeconds.size() - 1), r.device});
    return r.device;
}

std::shared_ptr<const Replay> RunRecorder::sofar(Engine& engine) const {
    if (!current_ || current_->frameSeconds.empty()) return nullptr;
    auto r = std::make_shared<Replay>(*current_);
    r->claim = currentResult(engine);
    r->claim.frames = (long long)r->frameSeconds.size();
    return r;
}

void RunRecorder::finish(Engine& engine) {
    if (!current_) return;
    auto done = sofar(engine);
    current_.reset();
    // Another keeper may have been set since, and must not be removed.
    if (engine.mixer().clockKeeper() == this) engine.mixer().setClockKeeper(nullptr);
    if (!done) return;
    last_ = done;
    // Cleared first so that an earlier run's path does not stand for this one when there is no
    // folder or keeping fails.
    lastFile_.clear();
    if (folder_.empty()) return;
    std::string why;
    if (auto kept = ReplayLibrary(folder_).keep(*done, why))
        lastFile_ = *kept;
    else
        Log::error("replay: the run could not be kept: " + why);
}

}  // namespace tf::replay
