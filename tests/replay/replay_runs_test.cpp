// Runs played again: scripted runs of the song game and of the scored melody game, at uneven frame
// lengths as a window's clock gives them, recorded as they are played, written to a file and read
// back, replay headless to the very result they ended with; so does a run played in a real window.
#include <SDL.h>
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "app/autoplay.h"
#include "app/replay_run.h"
#include "app/window_session.h"
#include "backends/headless/headless_runner.h"
#include "backends/sdl/sdl_backend.h"
#include "content/tables.h"
#include "melody/move_control.h"
#include "melody/notes_menu_spawn_controls.h"
#include "melody/on_click_create_note.h"
#include "platform/audio/audio.h"
#include "platform/core/services.h"
#include "platform/physics/physics.h"
#include "platform/store/prefs.h"
#include "platform/ui/camera.h"
#include "progress/keys.h"
#include "replay/replay.h"
#include "replay/run_recorder.h"
#include "scenes/shared/scenes.h"
#include "songgame/ready_music_game_controller.h"
#include "songmenu/select_music_controller.h"
#include "songmode/play_mode.h"
#include "support/sdl_pushed_events.h"

namespace tf::test {
namespace {

struct Script {
    int scene = kSongGameScene;
    int song = 0;
    float accuracy = 0.9f;
    bool keys = false;  // the bot plays with the column keys
    std::uint32_t seed = 1;
    double seconds = 10;
    bool resizes = false;   // the window changes shape halfway
    bool songMode = false;  // the song game in SONG mode: the tiles are the song's tune
    // The music's clock is a sound device's, which keeps to the frames only roughly (not the mixer
    // the frames drive, as headless).
    bool deviceClock = false;
    // Frames the engine ran, and mixed, before the game's scene, as it runs the menus' first.
    int framesBefore = 0;
    bool evenFrames = false;  // every frame 1/60 s, as headless
};

// As the menus hand a game over.
void chooseLikeTheMenus(const Script& s) {
    resetClassWide();
    if (s.scene == kSongGameScene) {
        SelectMusicController::musicListValue = s.song;
        SelectMusicController::rpm = content::songs()[std::size_t(s.song)].rpm;
        ReadyMusicGameController::isReadyGame = true;
        ReadyMusicGameController::butonPuanBonus = 1;
    } else {
        NotesMenuSpawnControls::createUserNota = {1, 3, 5, 6, 8, 10, 12, 0, 12, 10, 8, 6, 5, 3, 1};
        ReadyMusicGameController::isTimeActive = true;
        OnClickCreateNote::isLoseGameScene = true;
        ReadyMusicGameController::isReadyGame = false;
        MoveControl::speed = 2;
    }
}

// The melody game's player: touches the lowest falling note once it is low enough, and lets some go.
class MelodyFinger {
public:
    MelodyFinger(float accuracy, std::uint32_t seed) : accuracy_(accuracy), random_(seed) {}
    void beforeFrame(HeadlessRunner& runner) {
        if (down_) {
            runner.pointerUp(0);
            down_ = false;
            return;
        }
        GameObject* lowest = nullptr;
        runner.engine().scene().forEach([&](GameObject& o) {
            if (o.tag != "Nota" || !o.activeInHierarchy()) return;
            auto* c = o.get<BoxCollider>();
            if (!c || !c->enabled()) return;
            if (!lowest || o.transform.position().y < lowest->transform.position().y) lowest = &o;
        });
        if (!lowest || lowest->transform.position().y > 0.f || lowest == decided_) return;
        decided_ = lowest;
        if (std::uniform_real_distribution<float>(0, 1)(random_) >= accuracy_) return;
        runner.pointerDown(lowest->transform.position(), 0);
        down_ = true;
    }

private:
    float accuracy_;
    std::mt19937 random_;
    bool down_ = false;
    GameObject* decided_ = nullptr;
};

// A window's frame lengths: mostly near a display's refresh, now and then a hitch longer than the
// engine takes whole, kept to whole microseconds as the window keeps them.
double unevenFrame(std::mt19937& random) {
    const int pick = std::uniform_int_distribution<int>(0, 9)(random);
    if (pick == 0) return 1.0 / 60;
    if (pick == 1) return 0.2;
    return replay::representableFrameSeconds(std::uniform_int_distribution<int>(2000, 45000)(random) * 1e-6);
}

struct Played {
    replay::Result result;
    std::shared_ptr<const replay::Replay> replay;
};

Played playAndRecord(const Script& s) {
    chooseLikeTheMenus(s);
    replay::RunRecorder recorder({});
    HeadlessOptions options;
    options.seed = s.seed;
    options.text = false;
    options.mixAudio = !s.deviceClock;
    HeadlessRunner runner(options);
    runner.engine().setWatcher(&recorder);
    runner.engine().prefs().setInt(keys::ReadyTutorials, 1);
    runner.engine().prefs().setInt(keys::EnYuksekSkor, int(s.seed) * 100);
    if (s.songMode) songmode::choosePlayMode(runner.engine().prefs(), songmode::PlayMode::Song);
    runner.step(s.framesBefore);
    runner.loadScene(s.scene);
    app::AutoplayBot bot(s.accuracy, s.seed, s.keys ? app::BotInput::Keys : app::BotInput::Pointer);
    MelodyFinger finger(s.accuracy, s.seed);
    std::mt19937 random(s.seed);
    constexpr int kDeviceBlock = 512;
    std::vector<float> deviceBuffer(2 * kDeviceBlock);
    bool resized = false;
    for (double t = 0; t < s.seconds;) {
        if (s.resizes && !resized && t > s.seconds / 2) {
            runner.resize(1080, 1920);
            resized = true;
        }
        if (s.scene == kSongGameScene)
            bot.beforeFrame(runner);
        else
            finger.beforeFrame(runner);
        const double dt = s.evenFrames ? 1.0 / 60 : unevenFrame(random);
        if (s.deviceClock) {
            // The device's thread takes blocks of its own size as it runs low, over the wait
            // before the frame: a few blocks ahead of the frames, and now and then behind them.
            const long long due = std::llround((t + dt) * kAudioRate) +
                                  std::uniform_int_distribution<int>(-2, 4)(random) * kDeviceBlock;
            Mixer& mixer = runner.engine().mixer();
            while (mixer.framesMixed() < due) mixer.mix(deviceBuffer.data(), kDeviceBlock);
        }
        runner.stepLasting(dt);
        t += dt;
    }
    Played p;
    p.result = replay::currentResult(runner.engine());
    recorder.finish(runner.engine());
    runner.engine().setWatcher(nullptr);
    p.replay = recorder.last();
    if (p.replay) p.result.frames = p.replay->claim.frames;
    return p;
}

// Through the file, as a kept run is read again.
std::shared_ptr<const replay::Replay> throughTheFile(const replay::Replay& r) {
    std::string why;
    auto back = replay::decode(replay::encode(r), why);
    EXPECT_TRUE(back) << why;
    return back ? std::make_shared<const replay::Replay>(std::move(*back)) : nullptr;
}

class ScriptedRuns : public ::testing::TestWithParam<int> {};

TEST_P(ScriptedRuns, ReplayToTheResultTheyEndedWith) {
    const int songs = int(content::songs().size());
    ASSERT_GT(songs, 0);
    int gameOvers = 0, withInput = 0;
    for (int i = 0; i < 10; ++i) {
        const int n = GetParam() * 10 + i;
        Script s;
        s.seed = std::uint32_t(1000 + n);
        s.scene = n % 5 == 4 ? kScoredMelodyScene : kSongGameScene;
        s.song = n % songs;
        s.accuracy = n % 3 == 0 ? 0.6f : 0.97f;
        s.keys = n % 2 == 1;
        s.seconds = 6 + n % 7;
        s.resizes = n % 9 == 0;
        s.songMode = n % 5 == 3;
        s.deviceClock = s.songMode && n % 2 == 1;
        SCOPED_TRACE("run " + std::to_string(n));
        const Played played = playAndRecord(s);
        ASSERT_TRUE(played.replay) << "the run was recorded";
        EXPECT_EQ(played.replay->claim, played.result) << "the replay claims what the run ended with";
        auto kept = throughTheFile(*played.replay);
        ASSERT_TRUE(kept);
        std::string why;
        const auto again = app::playReplayHeadless(*kept, why);
        ASSERT_TRUE(again) << why;
        EXPECT_EQ(*again, played.result) << "score " << again->score << " vs " << played.result.score
                                         << ", hits " << again->hits << " vs " << played.result.hits;
        gameOvers += played.result.gameOver;
        withInput += played.result.hits > 0;
    }
    // The runs are worth replaying: they hit tiles, and some end in a game over.
    EXPECT_GE(withInput, 6);
    if (GetParam() == 0) {
        EXPECT_GE(gameOvers, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(HundredRuns, ScriptedRuns, ::testing::Range(0, 10));

// A player's game starts in the menus, so the mixer has run for a while when the song begins and
// the song's first block falls at some phase of the frames. The replay starts its song afresh, and
// must still end on the frame the run did: a whole song in SONG mode, the verifier's own case.
// (Played on the frames' own clock, 1 to 4, 9 to 12 and 17 to 20 frames before ended the replay a
// frame early.)
TEST(SongRunsAfterTheMenus, ReplayToTheirClaimWhateverTheMixerDidBefore) {
    const struct {
        int song;
        int framesBefore;
    } cases[] = {{6, 0}, {6, 1}, {6, 20}, {0, 10}, {9, 19}};
    for (const auto& c : cases) {
        SCOPED_TRACE("song " + std::to_string(c.song) + ", " + std::to_string(c.framesBefore) +
                     " frames before");
        Script s;
        s.song = c.song;
        s.seed = 4;
        s.songMode = true;
        s.accuracy = 1;
        s.seconds = 60;
        s.framesBefore = c.framesBefore;
        s.evenFrames = true;
        const Played played = playAndRecord(s);
        ASSERT_TRUE(played.replay);
        std::string why;
        const auto again = app::playReplayHeadless(*throughTheFile(*played.replay), why);
        ASSERT_TRUE(again) << why;
        EXPECT_EQ(*again, played.replay->claim)
            << "game seconds " << again->gameSeconds << " vs " << played.replay->claim.gameSeconds;
    }
}

// The bot's fingers in a real window: touches pushed as SDL events, which the session reads as it
// reads a player's.
class PushedTouches final : public app::BotHands {
public:
    PushedTouches(Engine& e, Backend& b) : engine_(e), backend_(b) {}
    Engine& engine() override { return engine_; }
    void pointerDown(Vec2 world, int id) override {
        held_[id] = Camera::worldToCanvas(world);
        sdl::pushTouch(backend_, {id, PointerInput::Phase::Down, held_[id]});
    }
    void pointerUp(int id) override {
        auto it = held_.find(id);
        if (it == held_.end()) return;
        sdl::pushTouch(backend_, {id, PointerInput::Phase::Up, it->second});
        held_.erase(it);
    }

private:
    Engine& engine_;
    Backend& backend_;
    std::map<int, Vec2> held_;
};

// What a real tilefall-verify says of a claim ("accept" or "refuse REASON"), asked as the service's
// verifiers ask their children.
std::string verifierSays(const replay::Replay& r, const std::string& mode) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("tilefall-window-run-" + std::to_string(getpid()) + ".claim");
    {
        std::ofstream out(file, std::ios::binary);
        out << r.choices.song << " " << mode << " " << r.claim.score << "\n" << replay::encode(r);
    }
    std::string cmd = std::string(TILEFALL_VERIFY_BINARY) + " --check";
    if (const char* cache = std::getenv("TILEFALL_TEST_CACHE")) cmd += std::string(" --cache-dir ") + cache;
    cmd += " < " + file.string() + " 2>/dev/null";
    std::string said;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::array<char, 512> buf;
        while (fgets(buf.data(), int(buf.size()), p)) said += buf.data();
        pclose(p);
    }
    std::filesystem::remove(file);
    while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
    return said;
}

struct WindowCase {
    const char* name;
    bool songMode;  // the tiles keep to the sound device's clock, which the replay must carry
    double gameSeconds;
};

class WindowRun : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowRun, ARunPlayedInAWindowReplaysHeadlessToTheSameScore) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    const WindowCase& c = GetParam();
    // A sound device with a clock of its own, which keeps neither to the frames nor to the machine.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Script s;
    chooseLikeTheMenus(s);
    replay::RunRecorder recorder({});
    sdl::SdlOptions options;
    options.width = 540;
    options.height = 960;
    options.vsync = false;
    std::string why;
    std::unique_ptr<sdl::Window> window;
    for (int attempt = 0; attempt < 3 && !window; ++attempt) {
        if (attempt > 0) SDL_Delay(200);
            // D-Bus and the GL driver keep what the first window and frame allocate for good; the
            // leak check is for our code.
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler systemLibrariesLeak;
#endif
        window = sdl::createWindowBackend(options, &why);
    }
    ASSERT_TRUE(window) << why;
    auto engine = std::make_unique<Engine>(EngineOptions{5, true}, Prefs::inMemory(), nullptr);
    engine->setWatcher(&recorder);
    engine->prefs().setInt(keys::ReadyTutorials, 1);
    if (c.songMode) songmode::choosePlayMode(engine->prefs(), songmode::PlayMode::Song);
    engine->loader().loadNow(*engine, kSongGameScene);
    Backend& backend = *window;
    app::WindowSession session(std::move(window), std::move(engine));
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler systemLibrariesLeak;
#endif
        session.placeAndShow();
    }
    // Other test windows on the shared display take the focus now and then: only the touches
    // pushed here play (a window left would pause the game).
    OnlyPushedWindowEvents onlyPushed;
    onlyPushed.install();
    PushedTouches hands(session.engine(), backend);
    app::AutoplayBot bot(0.9f, 5);
    {
        // The first frame's allocations in the GL driver last as long as the window.
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler systemLibrariesLeak;
#endif
        bot.beforeFrame(hands);
        ASSERT_TRUE(session.frame());
    }
    // Game time, not the wall clock, says when the run has lasted long enough.
    while (session.engine().gameTime() < c.gameSeconds && session.engine().frameCount() < 20000) {
        bot.beforeFrame(hands);
        ASSERT_TRUE(session.frame());
    }
    EXPECT_GE(session.engine().gameTime(), c.gameSeconds) << "the game ran, unpaused";
    replay::Result result = replay::currentResult(session.engine());
    recorder.finish(session.engine());
    session.engine().setWatcher(nullptr);
    session.close();
    auto r = recorder.last();
    ASSERT_TRUE(r);
    result.frames = r->claim.frames;
    EXPECT_GT(result.hits, 0) << "the pushed touches hit tiles";
    const bool uneven = std::any_of(r->frameSeconds.begin(), r->frameSeconds.end(),
                                    [&](double f) { return f != r->frameSeconds.front(); });
    EXPECT_TRUE(uneven) << "a window's clock gives frames of many lengths";
    EXPECT_EQ(r->clock.empty(), !c.songMode) << "the music's clock is what SONG mode's tiles keep to";
    auto kept = throughTheFile(*r);
    ASSERT_TRUE(kept);
    const auto again = app::playReplayHeadless(*kept, why);
    ASSERT_TRUE(again) << why;
    EXPECT_EQ(*again, result);
    if (!c.songMode) return;

    // Shown again in a window, on a sound device of its own that hands out eight thousand frames at
    // a time (a clock far coarser than the one it was played on), it ends the same.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("tilefall-window-run-" + std::to_string(getpid()) + ".tfr");
    ASSERT_TRUE(replay::writeFile(file.string(), *kept));
    std::string shown;
    {
        // The window's system libraries keep memory they never free, and a sanitizer build's leak
        // check would end the game before its summary line reached the pipe.
        std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 ") + TILEFALL_BINARY +
                          " --audio-buffer 8192 --replay " + file.string();
        if (const char* cache = std::getenv("TILEFALL_TEST_CACHE"))
            cmd += std::string(" --cache-dir ") + cache;
        FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
        ASSERT_TRUE(p);
        std::array<char, 512> buf;
        while (fgets(buf.data(), int(buf.size()), p)) shown = buf.data();
        pclose(p);
    }
    std::filesystem::remove(file);
    auto fields = [](std::string line) {
        line = line.substr(0, line.find(" wall_seconds=")) + line.substr(line.find(" hits="));
        while (!line.empty() && line.back() == '\n') line.pop_back();
        return line;
    };
    const double runSeconds = std::accumulate(kept->frameSeconds.begin(), kept->frameSeconds.end(), 0.0);
    EXPECT_EQ(fields(shown), fields(app::summaryLine(*again, runSeconds, 0)));

    // The dummy device waits out each buffer with a sleep of whole milliseconds, so its clock runs
    // a little off the machine's, and further off when the machine is busy: the verifier accepts
    // the run when the device stayed within the bound a real one keeps, and refuses it otherwise.
    double strayed = 0, framesSoFar = 0;
    std::size_t next = 0;
    for (std::size_t f = 0; f < kept->frameSeconds.size(); ++f) {
        for (; next < kept->clock.size() && kept->clock[next].frame == f; ++next)
            strayed =
                std::max(strayed, std::abs(kept->clock[next].seconds - framesSoFar) - kept->frameSeconds[f]);
        framesSoFar += kept->frameSeconds[f];
    }
    const std::string verdict = verifierSays(*kept, "song");
    if (strayed < replay::kClockDriftSeconds - 0.05)
        EXPECT_EQ(verdict, "accept") << "the device strayed " << strayed << " s from the frames";
    else if (strayed > replay::kClockDriftSeconds + 0.05)
        EXPECT_NE(verdict.find("music clock is"), std::string::npos) << verdict;
    // The same run with its song slowed to half its speed from the first beat on.
    replay::Replay slowed = *kept;
    for (replay::ClockReading& reading : slowed.clock)
        if (reading.seconds > 2) reading.seconds = 2 + (reading.seconds - 2) * 0.5;
    const std::string said = verifierSays(slowed, "song");
    EXPECT_EQ(said.rfind("refuse ", 0), 0u) << said;
    EXPECT_NE(said.find("music clock is"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Modes, WindowRun,
                         ::testing::Values(WindowCase{"Classic", false, 5}, WindowCase{"Song", true, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tf::test
