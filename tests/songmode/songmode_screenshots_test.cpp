// Pictures of SONG mode: the field in play with a judgment by the hit line, the results panel at
// the chart's end, and the song's board once a verifier has played the run again, among other
// players' scores. They land in a temporary folder, or in the folder named by
// TILEFALL_SCREENSHOT_DIR: the pictures in docs/ are made with
//   TILEFALL_SCREENSHOT_DIR=docs build/tilefall_tests --gtest_filter='SongModeScreenshots.*'
#include <gtest/gtest.h>

#include "app/autoplay.h"
#include "backends/headless/headless_runner.h"
#include "content/tables.h"
#include "platform/core/services.h"
#include "platform/ui/ui.h"
#include "progress/keys.h"
#include "replay/run_recorder.h"
#include "scenes/shared/scenes.h"
#include "songgame/ready_music_game_controller.h"
#include "songmenu/music_menu_controller.h"
#include "songmenu/select_music_controller.h"
#include "songmode/play_mode.h"
#include "songmode/song_mode_player.h"
#include "support/online_test_support.h"
#include "support/prefs_test_support.h"
#include "support/screenshot_support.h"
#include "support/song_board_test_support.h"
#include "support/songgame_test_support.h"

namespace tf::test {
namespace {

TEST(SongModeScreenshots, PlayWithAJudgmentAndTheResults) {
    resetClassWide();
    const int song = 6;
    SelectMusicController::musicListValue = song;
    SelectMusicController::rpm = content::songs()[song].rpm;
    MusicMenuController::selectedMusicValue = 0;
    ReadyMusicGameController::isReadyGame = true;
    ReadyMusicGameController::butonPuanBonus = 1;
    HeadlessOptions o;
    o.seed = 4;
    o.mixAudio = true;
    HeadlessRunner runner(o);
    Prefs& store = runner.engine().prefs();
    store.setInt(keys::ReadyTutorials, 1);
    store.setInt(keys::EnYuksekSkor, 1840);
    songmode::choosePlayMode(store, songmode::PlayMode::Song);
    runner.loadScene(kSongGameScene);
    auto* player = findObject(runner.engine().scene(), "Song Mode")->get<songmode::SongModePlayer>();
    app::AutoplayBot bot(1, 3);
    // Well into the tune, a judgment just shown and a long tile held.
    bool held = false;
    for (int f = 0; f < 60 * 40 && !(held && player->chartSeconds() > 8); ++f) {
        bot.beforeFrame(runner);
        runner.step();
        held = false;
        for (const auto& t : player->tilesInPlay()) held = held || t.held;
        held = held && player->tilesInPlay().size() >= 4 &&
               findObject(runner.engine().scene(), "Judgment")->activeSelf();
    }
    ASSERT_TRUE(held);
    const auto dir = screenshotDir("songmode");
    saveScreenshot(runner, dir, "song_mode", 20000);
    for (int f = 0; f < 60 * 120 && !player->ended(); ++f) {
        bot.beforeFrame(runner);
        runner.step();
    }
    ASSERT_TRUE(player->ended());
    runner.step(30);
    saveScreenshot(runner, dir, "song_mode_results", 20000);
}

TEST(SongModeScreenshots, TheSongBoardAfterAVerifiedBest) {
    SongGame::chooseLikeTheSongMenu();
    const int song = 2;
    SelectMusicController::musicListValue = song;
    SelectMusicController::rpm = content::songs()[song].rpm;
    PrefsTempDir folder;
    HeadlessOptions o;
    o.seed = 5;
    o.mixAudio = true;
    o.backend.storeFile = folder / "backend.sqlite";
    // The player's runs are recorded, as in the game: the new best goes to the board.
    replay::RunRecorder recorder({});
    HeadlessRunner runner(o);
    Engine& engine = runner.engine();
    engine.setWatcher(&recorder);
    seedRivals(runner, o.backend.storeFile, song,
               {{"Ana", 131},
                {"Leo", 114},
                {"Kai", 109},
                {"Zoe", 96},
                {"Sam", 88},
                {"Noa", 71},
                {"Eli", 52},
                {"Ivy", 40}});
    nameThisDevice(runner, "Robin");
    engine.prefs().setInt(keys::ReadyTutorials, 1);
    songmode::choosePlayMode(engine.prefs(), songmode::PlayMode::Song);
    runner.loadScene(kSongGameScene);
    GameObject& results = *findObject(engine.scene(), "Results Panel");
    app::AutoplayBot bot(1, 3);
    for (int f = 0; f < 60 * 240 && !results.activeInHierarchy(); ++f) {
        bot.beforeFrame(runner);
        runner.step();
    }
    ASSERT_TRUE(results.activeInHierarchy());
    runner.step(10);
    verifyEverything(o.backend.storeFile);
    const ui::Text& place = *findObject(engine.scene(), "Results Board Place")->get<ui::Text>();
    for (int f = 0; f < 60 * 10 && place.text == "verifying..."; ++f) runner.step();
    ASSERT_EQ(place.text, "#3 ON THIS SONG'S BOARD") << "Leo reached the same score first";
    runner.tap(*findObject(engine.scene(), "Results Board"));
    runner.step(5);
    saveScreenshot(runner, screenshotDir("songmode"), "song_board", 20000);
}

}  // namespace
}  // namespace tf::test
