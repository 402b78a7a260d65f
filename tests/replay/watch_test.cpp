// WATCH on the panels at the end of a run, tapped as a player taps it: the run plays again in the
// same engine from its start, paced by its own frames and in a store of its own, then the panel is
// back as the player left it, with the player's store and the song where the run's clock left it,
// and the run goes on being recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/replay_run.h"
#include "backends/headless/headless_runner.h"
#include "content/tables.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"
#include "progress/keys.h"
#include "replay/replay.h"
#include "replay/replay_library.h"
#include "replay/run_recorder.h"
#include "scenes/shared/scenes.h"
#include "songmode/play_mode.h"
#include "songmode/song_mode_player.h"
#include "support/prefs_test_support.h"
#include "support/songgame_test_support.h"
#include "tiles/score_manager.h"

namespace tf::test {
namespace {

struct WatchCase {
    const char* name;
    bool songMode;    // SONG mode played to its results panel; else CLASSIC to game over
    int escapeAfter;  // frames into the watch the player presses Escape; 0 never
    bool skips;       // Escape skips to the end (SONG mode's music can't be skipped through)
    // The music is mixed as a sound device's thread takes it, a few blocks off the frames, and
    // not in step with them as headless: the watched run's song is where the device left it.
    bool deviceClock = false;
};

class Watching : public ::testing::TestWithParam<WatchCase> {};

std::vector<std::string> textsUnder(GameObject& o) {
    std::vector<std::string> out;
    if (auto* t = o.get<ui::Text>()) out.push_back(t->text);
    for (int i = 0; i < o.childCount(); ++i)
        for (auto& s : textsUnder(*o.child(i))) out.push_back(std::move(s));
    return out;
}

TEST_P(Watching, TheRunPlaysAgainAndThePanelComesBackAsThePlayerLeftIt) {
    const WatchCase& c = GetParam();
    PrefsTempDir folder;
    SongGame::chooseLikeTheSongMenu();
    const int song = 2;
    SelectMusicController::musicListValue = song;
    SelectMusicController::rpm = content::songs()[song].rpm;
    replay::RunRecorder recorder(folder.path());
    HeadlessOptions options;
    options.seed = 7;
    options.mixAudio = c.songMode && !c.deviceClock;  // SONG mode's tiles run on the music's clock
    auto playing = std::make_unique<HeadlessRunner>(options);
    HeadlessRunner& runner = *playing;
    Engine& engine = runner.engine();
    std::mt19937 device(11);
    std::vector<float> deviceBuffer(2 * 512);
    double playerSeconds = 0;
    auto step = [&](int frames = 1) {
        for (int f = 0; f < frames; ++f) {
            playerSeconds += HeadlessRunner::kFrameSeconds;
            if (c.deviceClock) {
                const long long due = std::llround(playerSeconds * kAudioRate) +
                                      std::uniform_int_distribution<int>(-2, 4)(device) * 512;
                while (engine.mixer().framesMixed() < due) engine.mixer().mix(deviceBuffer.data(), 512);
            }
            runner.step();
        }
    };
    engine.setWatcher(&recorder);
    Prefs& store = engine.prefs();
    store.setInt(keys::ReadyTutorials, 1);
    store.setInt(keys::EnYuksekSkor, 4321);
    songmode::choosePlayMode(store, c.songMode ? songmode::PlayMode::Song : songmode::PlayMode::Classic);
    runner.loadScene(kSongGameScene);
    const std::string panelName = c.songMode ? "Results Panel" : "Game Over Panel";
    auto panel = [&]() -> GameObject& {
        GameObject* o = findObject(engine.scene(), panelName);
        EXPECT_NE(o, nullptr) << panelName << " in " << engine.scene().name() << " frame "
                              << engine.frameCount();
        return *o;
    };

    // The run: the bot plays; in CLASSIC it stops after a while and the tiles fall by.
    app::AutoplayBot bot(1, 3);
    for (int f = 0; f < 60 * 240 && !panel().activeInHierarchy(); ++f) {
        if (c.songMode || f < 60 * 4) bot.beforeFrame(runner);
        step();
    }
    ASSERT_TRUE(panel().activeInHierarchy());
    step(10);
    const std::vector<std::string> shown = textsUnder(panel());
    const replay::Result before = replay::currentResult(engine);
    ASSERT_GT(before.score, 0);
    const int gold = store.getInt(keys::EnYuksekSkor);
    const std::size_t runFrames = recorder.sofar(engine)->frameSeconds.size() + 2;  // and the tap's two

    runner.tap(*findObject(engine.scene(), c.songMode ? "Results Watch" : "Watch"));
    ASSERT_NE(engine.standIn(), nullptr);
    step();
    EXPECT_NE(&engine.prefs(), &store) << "the run plays in a store of its own";
    EXPECT_FALSE(panel().activeInHierarchy()) << "the run starts again";
    EXPECT_LT(engine.gameTime(), 0.1);
    std::size_t steps = 1;
    for (; engine.standIn() && steps < runFrames + 5; ++steps) {
        if (c.escapeAfter && int(steps) == c.escapeAfter) runner.keyDown("Escape");
        // The player's own touches are not the run's.
        runner.pointerDown({0, -3}, 5);
        runner.pointerUp(5);
        step();
    }
    ASSERT_EQ(engine.standIn(), nullptr) << "the watch ended";
    if (c.skips)
        EXPECT_EQ(steps, std::size_t(c.escapeAfter) + 1) << "the rest of the run at once";
    else
        EXPECT_EQ(steps, runFrames) << "one of the run's frames each frame, as the run was played";

    ASSERT_EQ(&engine.prefs(), &store);
    EXPECT_TRUE(panel().activeInHierarchy());
    EXPECT_EQ(textsUnder(panel()), shown);
    EXPECT_EQ(replay::currentResult(engine), before) << "the run ended where it had";
    EXPECT_EQ(store.getInt(keys::EnYuksekSkor), gold) << "nothing watched reaches the player's balance";
    EXPECT_TRUE(recorder.recording());
    EXPECT_TRUE(replay::ReplayLibrary(folder.path()).recent().empty()) << "what was watched is not kept";

    // Play goes on from the panel, and the run, WATCH and all, is kept and replays as it ended.
    runner.tap(*findObject(engine.scene(), c.songMode ? "Results Menu" : "Home"));
    for (int f = 0; f < 30 && recorder.recording(); ++f) step();
    ASSERT_FALSE(recorder.recording());
    const auto kept = replay::ReplayLibrary(folder.path()).recent();
    ASSERT_EQ(kept.size(), 1u);
    // One engine at a time: the replay gets one of its own.
    engine.setWatcher(nullptr);
    playing.reset();
    std::string why;
    auto run = replay::readFile(kept.front().string(), why);
    ASSERT_TRUE(run) << why;
    auto again = app::playReplayHeadless(*run, why);
    ASSERT_TRUE(again) << why;
    EXPECT_EQ(again->score, before.score);
    EXPECT_EQ(again->score, run->claim.score);
    EXPECT_EQ(again->hits, run->claim.hits);
    EXPECT_EQ(again->lives, run->claim.lives);
    EXPECT_EQ(again->gameOver, run->claim.gameOver);
    EXPECT_EQ(again->frames, run->claim.frames);
}

INSTANTIATE_TEST_SUITE_P(Panels, Watching,
                         ::testing::Values(WatchCase{"ResultsWatchedToTheEnd", true, 0, false},
                                           WatchCase{"ResultsWatchedOnADevicesClock", true, 0, false, true},
                                           WatchCase{"ResultsEscapeLetsTheMusicPlayOn", true, 200, false},
                                           WatchCase{"GameOverWatchedToTheEnd", false, 0, false},
                                           WatchCase{"GameOverSkippedWithEscape", false, 30, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tf::test
