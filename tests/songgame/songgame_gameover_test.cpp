// The game-over panel of the song game: continue for 1000 gold (three times a game), play again
// (which takes back what the run earned and starts the song game afresh), and the warning panel.
#include <gtest/gtest.h>

#include "progress/warning_panel_controller.h"
#include "support/songgame_test_support.h"

namespace tf::test {
namespace {

using GameOverTest = SongGameTest;

bool anyShortTileFalling(SongGame& game) {
    for (GameObject* t : game.shortTiles())
        if (t->activeSelf()) return true;
    return false;
}

TEST_F(GameOverTest, ExactlyAThousandGoldBuysAContinueAndLeavesNothing) {
    SongGame game({.gold = 1000});
    while (!anyShortTileFalling(game)) game.runner().step();
    game.loseAllLives();
    ASSERT_TRUE(game.gameOverShown());
    ASSERT_TRUE(game.button("Continue Gold").interactable());

    game.tap("Continue Gold");
    EXPECT_EQ(game.gold(), 0);
    EXPECT_EQ(ScoreManager::comboScore, 3);
    EXPECT_EQ(game.lives(), "3");
    EXPECT_FALSE(game.gameOverShown());
    EXPECT_TRUE(game.object("Count In").activeInHierarchy()) << "the count-in, as after RESUME";
    game.runner().stepSeconds(2.5);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(anyShortTileFalling(game)) << "the field is cleared";
    EXPECT_FALSE(game.object("Warning Panel").activeSelf());
    EXPECT_EQ(game.runScore(), 0) << "the run score is not touched";
}

TEST_F(GameOverTest, ThePaidContinueShowsTheNewGoldAtOnce) {
    SongGame game({.gold = 1500});
    game.runner().step(30);
    game.loseAllLives();
    ASSERT_EQ(game.label("Gold").text, "1,500");
    EXPECT_FALSE(game.button("Play Again").gameObject().findChild("Price")->activeInHierarchy())
        << "a run that earned nothing takes nothing back";
    game.tap("Continue Gold");
    EXPECT_EQ(game.gold(), 500);
    EXPECT_EQ(game.label("Gold").text, "500");
}

// A miss in the frames between PLAY AGAIN (or MENU) and the next scene ends the old run once more
// and freezes its time; the next scene still starts with its clock running.
TEST_F(GameOverTest, AMissWhileTheNextSceneLoadsDoesNotFreezeIt) {
    struct Case {
        const char* button;
        int scene;
    };
    for (const Case c : {Case{"Play Again", kSongGameScene}, Case{"Home", kSongMenuScene}}) {
        SCOPED_TRACE(c.button);
        SongGame::chooseLikeTheSongMenu();
        SongGame game;
        // Loading takes longer on a slow phone; the old scene runs on meanwhile.
        game.engine().loader().framesPerLoad = 8;
        while (!anyShortTileFalling(game)) game.runner().step();
        game.loseAllLives();
        ASSERT_TRUE(game.gameOverShown());
        // A tile of the lost run about to fall into the miss zone as soon as time runs again.
        const Rect zone = game.object("Miss Zone").get<BoxCollider>()->worldRect();
        for (GameObject* t : game.shortTiles())
            if (t->activeSelf() && t->get<BoxCollider>()->enabled()) {
                t->transform.setPosition({t->transform.position().x, zone.y + zone.h + 1.25f});
                break;
            }
        const int loads = game.engine().loader().loadsPerformed();
        game.tap(c.button);
        bool frozeWhileLoading = false;
        for (int i = 0; i < 30 && game.engine().loader().loadsPerformed() == loads; ++i) {
            game.runner().step();
            if (game.engine().loader().loadsPerformed() == loads && Time::timeScale() == 0)
                frozeWhileLoading = true;
        }
        ASSERT_EQ(game.scene().buildIndex(), c.scene);
        EXPECT_TRUE(frozeWhileLoading) << "the old run met its miss while loading";
        game.runner().step(10);
        EXPECT_EQ(Time::timeScale(), 1);
        const double t = Time::time();
        game.runner().step(10);
        EXPECT_GT(Time::time(), t) << "the new scene's clock runs";
    }
}

TEST_F(GameOverTest, AContinueClearsTheLongTilesToo) {
    SongGame game({.gold = 1000});
    auto anyLongTileFalling = [&] {
        for (GameObject* t : game.longTiles())
            if (t->activeSelf()) return true;
        return false;
    };
    for (int i = 0; i < 600 && !anyLongTileFalling(); ++i) game.runner().step();
    ASSERT_TRUE(anyLongTileFalling());
    game.loseAllLives();
    ASSERT_TRUE(game.gameOverShown());
    game.tap("Continue Gold");
    EXPECT_FALSE(anyLongTileFalling()) << "no tile of the lost run keeps falling";
    EXPECT_FALSE(anyShortTileFalling(game));
}

TEST_F(GameOverTest, NineHundredNinetyNineGoldShowsTheWarningAndChangesNothing) {
    SongGame game({.gold = 999});
    game.runner().step(70);
    game.loseAllLives();
    ASSERT_TRUE(game.gameOverShown());
    const double frozenAt = Time::time();

    game.tap("Continue Gold");
    EXPECT_EQ(WarningPanelController::warningId, 0);
    GameObject& warning = game.object("Warning Panel");
    EXPECT_TRUE(warning.activeInHierarchy());
    EXPECT_EQ(warning.get<WarningPanelController>()->mainImage->sprite,
              warning.get<WarningPanelController>()->warningIdImage[0]);
    EXPECT_EQ(game.gold(), 999);
    EXPECT_EQ(ScoreManager::comboScore, 0);
    EXPECT_TRUE(game.gameOverShown());
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(Time::time(), frozenAt);

    game.tap("Close");  // the warning's own button
    EXPECT_FALSE(warning.activeInHierarchy());
    EXPECT_TRUE(game.gameOverShown());
}

TEST_F(GameOverTest, AfterThreePaidContinuesTheButtonIsDisabled) {
    SongGame game({.gold = 10000});
    for (int round = 1; round <= 3; ++round) {
        game.runner().step(30);
        game.loseAllLives();
        ASSERT_TRUE(game.gameOverShown());
        EXPECT_TRUE(game.button("Continue Gold").interactable()) << "game over " << round;
        game.tap("Continue Gold");
        ASSERT_FALSE(game.gameOverShown());
        game.runner().stepSeconds(2.5);  // the count-in
    }
    EXPECT_EQ(game.gold(), 7000);
    game.runner().step(30);
    game.loseAllLives();
    ASSERT_TRUE(game.gameOverShown());
    EXPECT_FALSE(game.button("Continue Gold").interactable()) << "whatever the gold";
    game.tap("Continue Gold");
    EXPECT_TRUE(game.gameOverShown());
    EXPECT_EQ(game.gold(), 7000);
}

// From 0 gold, a run earns 1500; one gold continue is bought; playing again takes the run's 1500
// back, so the gold ends at -1000. The diamonds the run earned go back too.
TEST_F(GameOverTest, PlayingAgainTakesBackTheRunsEarningsButNotThePaidContinue) {
    ReadyMusicGameController::butonPuanBonus = 50;  // a music button worth 100 points a hit
    SongGame game({.gold = 0});
    game.prefs().setInt(keys::diaSkor, 20);
    while (game.runScore() < 1500) game.hitOneTile();
    ASSERT_EQ(game.runScore(), 1500);
    ASSERT_EQ(game.gold(), 1500);
    const int diamondsEarned = game.prefs().getInt(keys::diaSkorEksiltme);
    EXPECT_GT(diamondsEarned, 0) << "the birds paid on the way";
    EXPECT_EQ(game.diamonds(), 20 + diamondsEarned);

    game.loseAllLives();
    game.tap("Continue Gold");
    ASSERT_EQ(game.gold(), 500);
    game.runner().stepSeconds(2.5);  // the count-in
    game.runner().step(30);
    game.loseAllLives();
    ASSERT_TRUE(game.gameOverShown());
    // The button says what it takes back; the continue already paid is not part of it.
    GameObject& again = game.button("Play Again").gameObject();
    EXPECT_EQ(again.findChild("Text")->get<ui::Text>()->text, "PLAY AGAIN");
    ASSERT_TRUE(again.findChild("Price")->activeInHierarchy());
    EXPECT_EQ(again.findChild("Price")->get<ui::Text>()->text,
              "(\u22121,500 gold, \u2212" + std::to_string(diamondsEarned) + " diamonds)");
    game.tap("Play Again");
    EXPECT_EQ(game.gold(), -1000);
    EXPECT_EQ(game.diamonds(), 20);
    EXPECT_FALSE(game.gameOverShown());
    EXPECT_EQ(Time::timeScale(), 1);

    // The same button starts the song game afresh through the loading screen.
    const int loads = game.engine().loader().loadsPerformed();
    for (int i = 0; i < 30 && game.engine().loader().loadsPerformed() == loads; ++i) game.runner().step();
    ASSERT_EQ(game.engine().loader().loadsPerformed(), loads + 1);
    EXPECT_EQ(game.scene().buildIndex(), kSongGameScene);
    EXPECT_EQ(game.runScore(), 0);
    EXPECT_EQ(game.label("Gold").text, "-1,000");
    EXPECT_EQ(ScoreManager::comboScore, 3);
    EXPECT_TRUE(game.button("Continue Gold").interactable()) << "three fresh continues";
}

TEST_F(GameOverTest, TheMenuButtonLeavesKeepingWhatTheRunEarned) {
    SongGame game({.gold = 0});
    game.hitTiles(3);
    game.loseAllLives();
    game.tap("Home");
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(game.object("Loading Screen").activeInHierarchy()) << "on its way to the song menu";
    EXPECT_EQ(game.gold(), 6);
}

}  // namespace
}  // namespace tf::test
