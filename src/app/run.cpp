#include "app/run.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "app/autoplay.h"
#include "app/bench/bench_support.h"
#include "app/in_process_backend.h"
#include "app/input_script.h"
#include "app/window_session.h"
#include "art/catalog.h"
#include "backends/headless/headless_runner.h"
#include "backends/sdl/sdl_backend.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/scene_loader.h"
#include "platform/core/services.h"
#include "platform/store/prefs.h"
#include "platform/ui/screen.h"
#include "progress/keys.h"
#include "progress/settings.h"
#include "replay/replay_library.h"
#include "replay/run_recorder.h"
#include "scenes/shared/scenes.h"
#include "songgame/ready_music_game_controller.h"
#include "songmenu/my_songs.h"
#include "songmenu/select_music_controller.h"
#include "songmode/play_mode.h"
#include "songmode/song_mode_player.h"
#include "soundgen/content_sounds.h"
#include "soundgen/sound_cache.h"
#include "soundgen/soundgen.h"
#include "tiles/score_manager.h"

namespace tf::app {

void prepare(const Options& o) {
    if (!o.dataDir.empty()) paths::overrideDataDir(o.dataDir);
    if (!o.cacheDir.empty()) paths::overrideCacheDir(o.cacheDir);
    registerGameScenes();
    useTheInProcessService();
}

namespace {

BackendConnection backendFor(const Options& o) {
    BackendConnection c;
    c.url = o.backend.empty() ? backendUrlFromEnvironment() : o.backend;
    return c;
}

// Where this run's replays are kept, and the build that recorded them.
replay::RunRecorder recorderForTheDataFolder() {
    std::string build = versionLine();
    if (!build.empty() && build.back() == '\n') build.pop_back();
    return replay::RunRecorder(replay::ReplayLibrary::ofDataFolder().folder(), build);
}

// What a launch killed halfway through an import or a render left behind goes before anything
// reads those folders.
void tidyAfterKilledLaunches(const Prefs& store) {
    songmenu::tidyMySongs(store);
    soundgen::removeStaleCacheTemporaries();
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
    // Opening the window takes tens of milliseconds, mostly spent waiting on the display; the
    // first scene is built meanwhile on a thread of its own, with a text rasterizer of its own
    // (fonts need no display). The audio device opens on a third thread and need not be open for
    // the first frame: the menu's sounds play from the moment it is.
    auto text = sdl::makeTextRasterizer();
    art::setTextRasterizer(text.get());
    // The first scene's pictures are read from disk next time rather than drawn again.
    art::keepPicturesForTheNextStart(true);
    replay::RunRecorder recorder = recorderForTheDataFolder();
    std::unique_ptr<Engine> engine;
    std::shared_ptr<sdl::FrameAhead> firstFrame;  // dropped before the engine whose list it reads
    std::exception_ptr failed;
    auto build = [&] {
        try {
            auto store = Prefs::open(paths::dataDir() / "prefs.sqlite");
            engine = std::make_unique<Engine>(EngineOptions{o.seed, true}, std::move(store), text.get());
            engine->setWatcher(&recorder);
            tidyAfterKilledLaunches(engine->prefs());
            engine->setBackendConnection(backendFor(o));
            // The stored fullscreen choice is the window session's to apply.
            Settings::load(engine->prefs()).applyVolumes(engine->mixer());
            // Opening the song game directly starts it as the song menu would, so hits score.
            if (o.scene == kSongGameScene) ReadyMusicGameController::isReadyGame = true;
            songmode::PlayMode mode;
            if (songmode::parsePlayMode(o.mode, mode)) songmode::choosePlayMode(engine->prefs(), mode);
            engine->loader().loadNow(*engine, o.scene.value_or(kMainMenuScene));
            // Its first frame too, so that the window shows it as soon as it opens.
            engine->frame(1.0 / 60);
            // A returning player's window opens at the size it was left at, so the frame can be
            // painted at that size while the window opens.
            const auto place = sdl::parseWindowPlace(engine->prefs().getString(keys::settings::window));
            if (place && !Settings::load(engine->prefs()).fullscreen)
                firstFrame = sdl::paintAhead(engine->drawList(), place->w, place->h);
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
    // As large as fits the display, and hidden until it is where the player left it last time.
    so.width = so.height = 0;
    so.hidden = true;
    auto backend = sdl::createWindowBackend(so, &why);
    if (builder.joinable()) builder.join();
    if (backend && !engine && !failed) build();
    if (failed || !backend) firstFrame.reset();
    if (failed) {
        engine.reset();
        art::setTextRasterizer(nullptr);
        std::rethrow_exception(failed);
    }
    if (!backend) {
        engine.reset();
        art::setTextRasterizer(nullptr);
        Options demo = o;
        demo.headless = demo.autoplay = true;
        if (demo.screenshot.empty()) demo.screenshot = "tilefall-demo.png";
        std::error_code ec;
        const std::filesystem::path picture = std::filesystem::absolute(demo.screenshot, ec);
        std::printf(
            "No display available (%s): running the headless autoplay demo instead; its last frame "
            "goes to %s\n",
            why.c_str(), (ec ? std::filesystem::path(demo.screenshot) : picture).c_str());
        std::fflush(stdout);
        if (demo.seconds > 20) demo.seconds = 20;
        return runHeadless(demo);
    }
    if (!engine->prefs().persistent())
        Log::error("Progress will not be saved this session: " + engine->prefs().problem());
    backend->usePaintedAhead(std::move(firstFrame));
    WindowSession session(std::move(backend), std::move(engine));
    session.placeAndShow();
    if (o.stopAfterFirstFrame) {
        reportStartup(session.window(), "startup-game");
    } else {
        // The menu is on screen: the pictures of the other scenes are drawn while the player looks.
        art::drawAheadInBackground();
    }
    const double loopStart = wallNow();
    bool quitAsked = false;
    while (!o.stopAfterFirstFrame && session.frame()) {
        // The quit benchmark's probe: closes the window as the player would, after a while of play.
        if (o.quitAfterSeconds > 0 && !quitAsked && wallNow() - loopStart >= o.quitAfterSeconds) {
            std::printf("quit asked at %.6f\n", wallNow());
            std::fflush(stdout);
            sdl::pushQuit();
            quitAsked = true;
        }
    }
    recorder.finish(session.engine());
    const bool audioClosed = session.close();
    art::stopDrawingAhead();
    // The pictures keep their words: redrawing them without text would only cost time on the way out.
    art::forgetTextRasterizer();
    if (!audioClosed) {
        // Everything is saved and the window is gone; the sound server may take its time alone.
        Log::info("audio: the sound device is still closing; leaving it to the system");
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return 0;
}

int runHeadless(const Options& o) {
    if (o.renderAssets) {
        const double t0 = wallNow();
        const soundgen::ContentRendered done = soundgen::renderAllContent(content::dir());
        std::printf("%d sounds ready in %s (%d rendered, %d from the cache) in %.1f s\n", done.clips,
                    (paths::cacheDir() / "sounds").c_str(), done.rendered, done.clips - done.rendered,
                    wallNow() - t0);
        return 0;
    }
    std::optional<InputScript> script;
    if (!o.inputFile.empty()) {
        std::string error;
        const ScreenLayout screen = ScreenLayout::fit(o.width, o.height);
        script = InputScript::load(o.inputFile, {screen.canvasWidth, screen.canvasHeight}, error);
        if (!script) {
            std::fprintf(stderr, "tilefall: %s\n", error.c_str());
            return 2;
        }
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
    // Runs of a demo with a store of its own go with its folder. It outlives the engine it watches.
    replay::RunRecorder recorder = recorderForTheDataFolder();
    HeadlessRunner runner(ho);
    Engine& engine = runner.engine();
    engine.setWatcher(&recorder);
    tidyAfterKilledLaunches(engine.prefs());
    Settings::load(engine.prefs()).applyVolumes(engine.mixer());
    const int scene = o.scene.value_or(o.autoplay ? kSongGameScene : kMainMenuScene);
    if (scene == kSongGameScene) startSongGameLikeTheMenu(engine);
    songmode::PlayMode mode;
    if (songmode::parsePlayMode(o.mode, mode)) songmode::choosePlayMode(engine.prefs(), mode);
    if (o.song && !chooseSong(engine, *o.song)) {
        std::fprintf(stderr,
                     "tilefall: there is no song %d (with --data-dir, songs you imported count too)\n",
                     *o.song);
        return 2;
    }
    runner.loadScene(scene);

    AutoplayBot bot(o.accuracy, o.seed, o.autoplayKeys ? BotInput::Keys : BotInput::Pointer);
    const long long frames = std::llround(o.seconds * 60);
    const double t0 = wallNow();
    for (long long f = 0; f < frames; ++f) {
        if (script) script->feed(runner, f);
        if (o.autoplay) bot.beforeFrame(runner);
        runner.step();
    }
    if (script && script->left() > 0)
        std::fprintf(stderr, "tilefall: %zu events of %s come after the run's %.2f s and were not fed\n",
                     script->left(), o.inputFile.c_str(), double(frames) / 60);
    const double wall = wallNow() - t0;
    recorder.finish(engine);
    if (!recorder.lastFile().empty()) Log::info("replay: the run is kept as " + recorder.lastFile().string());
    if (!o.screenshot.empty() && !runner.screenshot(o.screenshot))
        Log::error("Could not write the screenshot " + o.screenshot);

    const ScoreManager* sm = ScoreManager::Instance;
    const int hits = sm ? sm->starSliderValue : 0;
    const int lives = ScoreManager::comboScore;
    // A SONG mode run adds its judgments at the end.
    std::string songMode;
    for (GameObject* root : engine.scene().roots())
        if (const auto* player = root->get<songmode::SongModePlayer>()) {
            const auto& t = player->tally();
            using songmode::Judgment;
            char fields[160];
            std::snprintf(fields, sizeof fields,
                          " mode=song perfect=%d good=%d early=%d late=%d miss=%d stars=%d",
                          t.count(Judgment::Perfect), t.count(Judgment::Good), t.count(Judgment::Early),
                          t.count(Judgment::Late), t.count(Judgment::Miss), t.stars());
            songMode = fields;
        }
    std::printf(
        "summary: frames=%lld sim_seconds=%.2f wall_seconds=%.3f hits=%d misses=%d score=%d lives=%d "
        "game_over=%d game_seconds=%.3f paused=%d%s\n",
        frames, double(frames) / 60, wall, hits, sm ? 3 - lives : 0, engine.prefs().getInt(keys::Skor), lives,
        sm && lives <= 0 ? 1 : 0, engine.gameTime(), engine.timeScale() == 0 ? 1 : 0, songMode.c_str());
    return 0;
}

}  // namespace tf::app
