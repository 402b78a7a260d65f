#include "app/replay_run.h"

#include <chrono>
#include <cstdio>
#include <numeric>
#include <thread>

#include "art/catalog.h"
#include "backends/headless/headless_runner.h"
#include "backends/sdl/sdl_backend.h"
#include "platform/audio/audio.h"
#include "platform/core/scene_loader.h"
#include "platform/store/prefs.h"
#include "platform/ui/screen.h"
#include "progress/settings.h"
#include "replay/replay_playback.h"
#include "replay/replay_setup.h"
#include "replay/run_recorder.h"

namespace tf::app {

namespace {

double wallNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double lengthOf(const replay::Replay& r) {
    return std::accumulate(r.frameSeconds.begin(), r.frameSeconds.end(), 0.0);
}

// A window of its own for watching: the engine gets no store of the player's, so nothing a replay
// does reaches their balances.
int watchInWindow(std::shared_ptr<const replay::Replay> r, const Options& o) {
    auto text = sdl::makeTextRasterizer();
    art::setTextRasterizer(text.get());
    sdl::SdlOptions so;
    so.audioBufferFrames = o.audioBufferFrames;
    so.width = r->start.screenWidth;
    so.height = r->start.screenHeight;
    std::string why;
    auto window = sdl::createWindowBackend(so, &why);
    if (!window) {
        art::setTextRasterizer(nullptr);
        std::fprintf(stderr,
                     "tilefall: no display to show the replay on (%s); --headless prints its summary\n",
                     why.c_str());
        return 1;
    }
    replay::Result result;
    const double t0 = wallNow();
    {
        auto prefs = Prefs::inMemory();
        replay::fillStore(*prefs, *r);
        Engine engine(EngineOptions{1, true}, std::move(prefs), text.get());
        Settings::load(engine.prefs()).applyVolumes(engine.mixer());
        Screen::resize(r->start.screenWidth, r->start.screenHeight);
        replay::applyStart(engine, *r);
        engine.loader().loadNow(engine, r->choices.scene);
        window->startAudio(engine.mixer());
        replay::Playback playback(r);
        // The tiles keep to the clock the run had; this window's device only plays the sound.
        replay::RecordedClockInUse recordedClock(engine.mixer(), playback);
        std::vector<PointerInput> ignored;
        KeyInput ignoredKeys;
        double due = window->seconds();
        while (!playback.done()) {
            // The player's own input is not the run's; closing the window ends the watching.
            if (!window->pollEvents(ignored, ignoredKeys)) break;
            ignored.clear();
            ignoredKeys = {};
            const double now = window->seconds();
            if (now < due) {
                std::this_thread::sleep_for(std::chrono::duration<double>(std::min(due - now, 0.01)));
                continue;
            }
            // Every frame due by now runs before the picture is shown: a run played at more frames
            // a second than this display shows still plays at its own pace.
            while (!playback.done() && due <= now) {
                const replay::PlaybackFrame f = playback.next();
                if (f.screenWidth > 0) Screen::resize(f.screenWidth, f.screenHeight);
                engine.frame(f.seconds, *f.pointers, *f.keys);
                due += f.seconds;
            }
            window->present(engine.drawList());
        }
        result = replay::currentResult(engine);
        result.frames = (long long)playback.frame();
        window->closeQuickly(0.15);
    }
    art::setTextRasterizer(nullptr);
    std::printf("%s\n", summaryLine(result, lengthOf(*r), wallNow() - t0).c_str());
    return 0;
}

}  // namespace

std::string summaryLine(const replay::Result& r, double simSeconds, double wallSeconds) {
    char line[320];
    std::snprintf(
        line, sizeof line,
        "summary: frames=%lld sim_seconds=%.2f wall_seconds=%.3f hits=%d misses=%d score=%d lives=%d "
        "game_over=%d game_seconds=%.3f paused=%d",
        r.frames, simSeconds, wallSeconds, r.hits, r.misses, r.score, r.lives, r.gameOver ? 1 : 0,
        r.gameSeconds, r.paused ? 1 : 0);
    return line;
}

std::optional<replay::Result> playReplayHeadless(const replay::Replay& r, std::string& why,
                                                 ReplayRunOptions o) {
    why = replay::unplayableReason(r);
    if (!why.empty()) return std::nullopt;
    HeadlessOptions ho;
    ho.render = o.render;
    // SONG mode's tiles run on the music's clock: it is mixed with the frames, as the run mixed it
    // (a run of format 2) or as the frames would have it, for the recorded readings to be held to.
    ho.mixAudio = o.mixAudio || r.choices.mode == replay::Mode::Song || !r.clock.empty();
    ho.text = o.render;  // words are only for pictures shown
    ho.width = r.start.screenWidth;
    ho.height = r.start.screenHeight;
    HeadlessRunner runner(ho);
    Engine& engine = runner.engine();
    replay::fillStore(engine.prefs(), r);
    Settings::load(engine.prefs()).applyVolumes(engine.mixer());
    replay::applyStart(engine, r);
    runner.loadScene(r.choices.scene);
    replay::Playback playback(std::make_shared<const replay::Replay>(r));
    replay::RecordedClockInUse recordedClock(engine.mixer(), playback);
    while (!playback.done()) {
        const replay::PlaybackFrame f = playback.next();
        if (f.screenWidth > 0) runner.resize(f.screenWidth, f.screenHeight);
        runner.stepWith(f.seconds, *f.pointers, *f.keys);
    }
    why = playback.clockProblem();
    if (!why.empty()) return std::nullopt;
    replay::Result result = replay::currentResult(engine);
    result.frames = (long long)r.frameSeconds.size();
    return result;
}

int runReplay(const Options& o) {
    std::string why;
    auto r = replay::readFile(o.replayFile, why);
    if (!r) {
        std::fprintf(stderr, "tilefall: %s\n", why.c_str());
        return 2;
    }
    why = replay::unplayableReason(*r);
    if (!why.empty()) {
        std::fprintf(stderr, "tilefall: %s: %s\n", o.replayFile.c_str(), why.c_str());
        return 2;
    }
    if (!o.headless) return watchInWindow(std::make_shared<const replay::Replay>(std::move(*r)), o);
    const double t0 = wallNow();
    auto result = playReplayHeadless(*r, why, {o.mixAudio, false});
    if (!result) {
        std::fprintf(stderr, "tilefall: %s: %s\n", o.replayFile.c_str(), why.c_str());
        return 2;
    }
    std::printf("%s\n", summaryLine(*result, lengthOf(*r), wallNow() - t0).c_str());
    return 0;
}

}  // namespace tf::app
