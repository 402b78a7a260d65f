// Pictures of SONG mode: the field in play with a judgment by the hit line, and the results panel
// at the chart's end. They land in a temporary folder, or in the folder named by
// TILEFALL_SCREENSHOT_DIR: the pictures in docs/ are made with
//   TILEFALL_SCREENSHOT_DIR=docs build/tilefall_tests --gtest_filter='SongModeScreenshots.*'
#include <gtest/gtest.h>

#include "app/autoplay.h"
#include "backends/headless/headless_runner.h"
#include "content/tables.h"
#include "platform/core/services.h"
#include "progress/keys.h"
#include "scenes/shared/scenes.h"
#include "songgame/ready_music_game_controller.h"
#include "songmenu/music_menu_controller.h"
#include "songmenu/select_music_controller.h"
#include "songmode/play_mode.h"
#include "songmode/song_mode_player.h"
#include "support/screenshot_support.h"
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

}  // namespace
}  // namespace tf::test
