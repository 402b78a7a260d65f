#include "app/run.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <exception>
#include <memory>
#include <thread>

#include "app/autoplay.h"
#include "app/bench_support.h"
#include "art/catalog.h"
#include "backends/headless/headless_runner.h"
#include "backends/sdl/sdl_backend.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/prefs.h"
#include "platform/scene_loader.h"
#include "platform/services.h"
#include "progress/keys.h"
#include "scenes/content.h"
#include "scenes/scenes.h"
#include "songgame/ready_music_game_controller.h"
#include "songmenu/my_songs.h"
#include "songmenu/select_music_controller.h"
#include "soundgen/soundgen.h"
#include "tiles/score_manager.h"

namespace tf::app {

void prepare(const Options& o) {
    if (!o.dataDir.empty()) paths::overrideDataDir(o.dataDir);
    if (!o.cacheDir.empty()) paths::overrideCacheDir(o.cacheDir);
    registerGameScenes();
}

namespace {

BackendConnection backendFor(const Options& o) {
    BackendConnection c;
    c.url = o.backend.empty() ? backendUrlFromEnvironment() : o.backend;
    return c;
}

double wallNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The song game as the song menu would start it with the first song.
void startSongGameLikeTheMenu(Engine& engine) {
    ReadyMusicGameController::isReadyGame = true;
    engine.prefs().setInt(keys::ReadyTutorials, 1);
}

// As a tap on the song's row would: its index and its tile speed.
bool chooseSong(Engine& engine, int song) {
    float rpm = 0;
    if (song < int(content::songs().size())) {
        rpm = content::songs()[std::size_t(song)].rpm;
    } else if (auto mine = songmenu::mySongAt(engine.prefs(), song)) {
        rpm = mine->rpm;
    } else {
        return false;
    }
    SelectMusicController::musicListValue = song;
    SelectMusicController::rpm = rpm;
    return true;
}

}  // namespace

int runWindow(const Options& o) {
    // Opening the window, its renderer and the audio device takes a few hundred milliseconds,
    // mostly spent waiting on the display and the sound system; the first scene is built
    // meanwhile on a thread of its own, with a text rasterizer of its own (fonts need no display).
    auto text = sdl::makeTextRasterizer();
    art::setTextRasterizer(text.get());
    std::unique_ptr<Engine> engine;
    std::exception_ptr failed;
    auto build = [&] {
        try {
            auto store = Prefs::open(paths::dataDir() / "prefs.sqlite");
            engine = std::make_unique<Engine>(EngineOptions{o.seed, true}, std::move(store), text.get());
            engine->setBackendConnection(backendFor(o));
            // Opening the song game directly starts it as the song menu would, so hits score.
            if (o.scene == kSongGameScene) ReadyMusicGameController::isReadyGame = true;
            engine->loader().loadNow(*engine, o.scene.value_or(kMainMenuScene));
            // Its first frame too, so that the window shows it as soon as it opens.
            engine->frame(1.0 / 60);
        } catch (...) {
            failed = std::current_exception();
        }
    };
    // With no display named the demo runs instead, and the player's store must stay untouched.
    std::thread builder;
    if (sdl::displayNamed()) builder = std::thread(build);
    std::string why;
    sdl::SdlOptions so;
    so.audioBufferFrames = o.audioBufferFrames;
    auto backend = sdl::createWindowBackend(so, &why);
    if (builder.joinable()) builder.join();
    if (backend && !engine && !failed) build();
    if (failed) {
        engine.reset();
        art::setTextRasterizer(nullptr);
        std::rethrow_exception(failed);
    }
    if (!backend) {
        engine.reset();
        art::setTextRasterizer(nullptr);
        std::printf("No display available (%s): running the headless autoplay demo instead.\n", why.c_str());
        Options demo = o;
        demo.headless = demo.autoplay = true;
        if (demo.screenshot.empty()) demo.screenshot = "tilefall-demo.png";
        if (demo.seconds > 20) demo.seconds = 20;
        return runHeadless(demo);
    }
    if (!engine->prefs().persistent())
        Log::error("Progress will not be saved this session: " + engine->prefs().problem());
    backend->startAudio(engine->mixer());
    backend->present(engine->drawList());
    if (o.stopAfterFirstFrame) {
        std::printf("first frame shown %.1f ms after the process started\n", 1e3 * secondsSinceProcessStart());
    } else {
        // The menu is on screen: the pictures of the other scenes are drawn while the player looks.
        art::drawAheadInBackground();
    }
    std::vector<PointerInput> pointers;
    KeyInput keys;
    double last = backend->seconds();
    while (!o.stopAfterFirstFrame) {
        // Input gathers until a frame uses it, so nothing polled between frames is lost.
        if (!backend->pollEvents(pointers, keys) || engine->quitRequested()) break;
        const double now = backend->seconds();
        const double dt = now - last;
        // Without vsync (a virtual display), don't spin faster than the screen could show.
        if (dt < 1.0 / 240) {
            std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / 240 - dt));
            continue;
        }
        last = now;
        engine->frame(dt, pointers, keys);
        pointers.clear();
        keys = {};
        backend->present(engine->drawList());
    }
    backend->stopAudio();
    engine->prefs().checkpoint();
    engine.reset();
    art::stopDrawingAhead();
    art::setTextRasterizer(nullptr);
    backend.reset();
    return 0;
}

int runHeadless(const Options& o) {
    if (o.renderAssets) {
        const double t0 = wallNow();
        soundgen::renderAllContent(content::dir());
        std::printf("rendered every sound into %s in %.1f s\n", (paths::cacheDir() / "sounds").c_str(),
                    wallNow() - t0);
        return 0;
    }
    HeadlessOptions ho;
    ho.seed = o.seed;
    ho.width = o.width;
    ho.height = o.height;
    // A frame builds its draw list as in a window, unless told not to; screenshots paint on demand.
    ho.render = o.render;
    ho.mixAudio = o.mixAudio;
    // A demo plays with a store of its own unless told where to keep one, and so with an
    // offline leaderboard account of its own, in a folder that goes when the run ends.
    std::filesystem::path demoFolder;
    if (!o.dataDir.empty()) {
        ho.prefsFile = paths::dataDir() / "prefs.sqlite";
    } else {
        demoFolder = std::filesystem::temp_directory_path() / ("tilefall-demo-" + std::to_string(::getpid()));
        paths::overrideDataDir(demoFolder);
    }
    struct RemoveAtEnd {
        std::filesystem::path folder;
        ~RemoveAtEnd() {
            std::error_code ec;
            if (!folder.empty()) std::filesystem::remove_all(folder, ec);
        }
    } removeAtEnd{demoFolder};
    const BackendConnection chosen = backendFor(o);
    ho.backend.url = chosen.url;
    HeadlessRunner runner(ho);
    Engine& engine = runner.engine();
    const int scene = o.scene.value_or(o.autoplay ? kSongGameScene : kMainMenuScene);
    if (scene == kSongGameScene) startSongGameLikeTheMenu(engine);
    if (o.song && !chooseSong(engine, *o.song)) {
        std::fprintf(stderr, "tilefall: there is no song %d (with --data-dir, songs you imported count too)\n",
                     *o.song);
        return 2;
    }
    runner.loadScene(scene);

    AutoplayBot bot(o.accuracy, o.seed, o.autoplayKeys ? BotInput::Keys : BotInput::Pointer);
    const long long frames = std::llround(o.seconds * 60);
    const double t0 = wallNow();
    for (long long f = 0; f < frames; ++f) {
        if (o.autoplay) bot.beforeFrame(runner);
        runner.step();
    }
    const double wall = wallNow() - t0;
    if (!o.screenshot.empty() && !runner.screenshot(o.screenshot))
        Log::error("Could not write the screenshot " + o.screenshot);

    const ScoreManager* sm = ScoreManager::Instance;
    const int hits = sm ? sm->starSliderValue : 0;
    const int lives = ScoreManager::comboScore;
    std::printf(
        "summary: frames=%lld sim_seconds=%.2f wall_seconds=%.3f hits=%d misses=%d score=%d lives=%d "
        "game_over=%d\n",
        frames, double(frames) / 60, wall, hits, sm ? 3 - lives : 0, engine.prefs().getInt(keys::Skor), lives,
        sm && lives <= 0 ? 1 : 0);
    return 0;
}

}  // namespace tf::app
