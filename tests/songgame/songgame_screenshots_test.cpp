// Pictures of the song game: the play field in full swing, the game-over panel, and the
// tutorial, pause and warning panels. They land in a temporary folder, or in the folder named by
// TILEFALL_SCREENSHOT_DIR: the pictures in docs/ are made with
//   TILEFALL_SCREENSHOT_DIR=docs build/tilefall_tests --gtest_filter='SongGameScreenshots.*'
#include <gtest/gtest.h>

#include <filesystem>

#include "support/screenshot_support.h"
#include "support/songgame_test_support.h"
#include "tiles/tile_controller.h"

namespace tf::test {
namespace {

class SongGameScreenshots : public SongGameTest {
protected:
    void SetUp() override {
        SongGameTest::SetUp();
        dir_ = screenshotDir("song");
    }
    void shot(SongGame& game, const std::string& name) { saveScreenshot(game.runner(), dir_, name, 20000); }
    std::filesystem::path dir_;
};

// A run some way in: birds lit, the background tinted, a long tile held with its fill rising.
TEST_F(SongGameScreenshots, PlayFieldAndGameOver) {
    MusicMenuController::selectedMusicValue = 0;
    SongGame game({.seed = 11, .gold = 2480});
    game.prefs().setInt(keys::diaSkor, 36);
    game.prefs().setInt(keys::BestSkor, 5000);
    game.prefs().setInt(keys::Skor, 598);
    game.hitTiles(3);
    game.prefs().setInt(keys::Skor, 1098);
    game.hitTiles(60);

    // Wait for a long tile low enough to hold, with short tiles about.
    auto shortTilesOnScreen = [&] {
        int n = 0;
        for (GameObject* t : game.shortTiles()) {
            if (!t->activeSelf() || t->get<SpriteRenderer>()->color.a < 0.7f) continue;
            const Rect r = t->get<BoxCollider>()->worldRect();
            n += r.y < 3.2f && r.y + r.h > -4.f;
        }
        return n;
    };
    GameObject* longTile = nullptr;
    for (int i = 0; i < 60 * 60 && !longTile; ++i) {
        if (GameObject* t = game.tileInReach(false, true)) {
            const Rect r = t->get<BoxCollider>()->worldRect();
            if (r.y < 0.5f && r.y > -1.5f && shortTilesOnScreen() >= 3) longTile = t;
        }
        if (!longTile) game.playFor(1.0 / 60);
    }
    ASSERT_NE(longTile, nullptr);
    game.runner().pointerDown(SongGame::touchPoint(*longTile), 7);
    game.runner().step(9);
    ASSERT_TRUE(longTile->get<TileController>()->isChildMove);
    shot(game, "song_game");
    game.runner().pointerUp(7);
    game.runner().step();

    game.playFor(1);
    game.loseAllLives();
    game.runner().step(20);
    shot(game, "game_over");

    game.tap("Continue Gold");
    game.runner().stepSeconds(2.5);  // the count-in
    game.prefs().setInt(keys::EnYuksekSkor, 400);
    game.runner().step(30);
    game.loseAllLives();
    game.tap("Continue Gold");
    game.runner().step(2);
    shot(game, "song_game_warning");
}

TEST_F(SongGameScreenshots, TutorialAndPause) {
    MusicMenuController::selectedMusicValue = 2;
    SongGame game({.seed = 3, .tutorialSeen = false});
    game.runner().step(2);
    shot(game, "song_game_tutorial");
    game.tap("Got It");
    game.hitTiles(6);
    game.tap("Pause Button");
    game.runner().step(2);
    shot(game, "song_game_pause");
}

}  // namespace
}  // namespace tf::test
