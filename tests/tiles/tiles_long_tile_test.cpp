// A long tile in the running song game: the press scores, the fill climbs while the tile is
// held, the release pays one bonus point for every ten physics steps begun, and the tile goes
// 0.65 s of game time later.
#include <gtest/gtest.h>

#include "support/songgame_test_support.h"
#include "tiles/tile_controller.h"

namespace tf::test {
namespace {

class LongTileTest : public SongGameTest {
protected:
    void SetUp() override {
        SongGameTest::SetUp();
        game = std::make_unique<SongGame>();
        engine().afterFixedStep = [this] { onPhysicsStep(); };
    }
    void TearDown() override { engine().afterFixedStep = nullptr; }
    Engine& engine() { return game->engine(); }

    // Plays on (catching short tiles) until a long tile is well on screen.
    GameObject* waitForLongTile() {
        for (int i = 0; i < 60 * 20; ++i) {
            if (GameObject* t = game->tileInReach(false, true)) {
                const Rect r = t->get<BoxCollider>()->worldRect();
                if (r.y + r.h < 3 && r.y > -2) return t;
            }
            game->playFor(1.0 / 60);
        }
        ADD_FAILURE() << "no long tile came";
        return nullptr;
    }

    // Presses the tile, lets exactly `steps` physics steps run while it is held, and lets go.
    // Time stands still from the last counted step to the release, so no further step slips in.
    void hold(GameObject& tile, int steps) {
        game->runner().pointerDown(SongGame::touchPoint(tile));
        if (steps == 0) {
            game->runner().pointerUp();
            game->runner().step();
            return;
        }
        game->runner().step();
        stepsSincePress = 0;
        freezeAfter = steps;
        while (stepsSincePress < steps) game->runner().step();
        freezeAfter = -1;
        game->runner().pointerUp();
        game->runner().step();
        Time::setTimeScale(1);
    }

    void onPhysicsStep() {
        ++stepsSincePress;
        if (stepsSincePress == freezeAfter) Time::setTimeScale(0);
    }

    std::unique_ptr<SongGame> game;
    int stepsSincePress = 0;
    int freezeAfter = -1;
};

struct HoldCase {
    int steps;
    int bonus;
};

class LongTileHoldTest : public LongTileTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(LongTileHoldTest, ReleasePaysOneForEveryTenStepsBegun) {
    GameObject* tile = waitForLongTile();
    ASSERT_NE(tile, nullptr);
    const int gold = game->gold();
    const int hits = game->scoreManager().starSliderValue;
    hold(*tile, GetParam().steps);
    constexpr int kPressPoints = 2;
    EXPECT_EQ(game->gold() - gold, kPressPoints + GetParam().bonus);
    EXPECT_EQ(game->runScore(), game->gold()) << "run score and gold move together";
    EXPECT_EQ(game->scoreManager().starSliderValue, hits + 1) << "the press is one hit";
}

INSTANTIATE_TEST_SUITE_P(Holds, LongTileHoldTest,
                         ::testing::Values(HoldCase{0, 0}, HoldCase{1, 1}, HoldCase{10, 1}, HoldCase{11, 2},
                                           HoldCase{20, 2}));

// A run that ends on a long tile's bonus: the bonus lifts the run score past the best the press
// set, and the game-over panel and the store must follow it.
TEST_F(LongTileTest, ARunEndingOnABonusKeepsTheBestAtLeastItsScore) {
    GameObject* tile = waitForLongTile();
    ASSERT_NE(tile, nullptr);
    hold(*tile, 20);
    ASSERT_GT(game->runScore(), 0);
    game->loseAllLives();
    ASSERT_TRUE(game->gameOverShown());
    GameObject* box = game->object("Game Over Panel").findChild("Box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->findChild("Run Score")->get<ui::Text>()->text, std::to_string(game->runScore()));
    EXPECT_EQ(box->findChild("Best")->get<ui::Text>()->text, "BEST " + std::to_string(game->runScore()));
    EXPECT_EQ(game->prefs().getInt(keys::BestSkor), game->runScore());
}

TEST_F(LongTileTest, TheFillClimbsWhileHeldAndTheBonusLabelCountsUp) {
    GameObject* tile = waitForLongTile();
    ASSERT_NE(tile, nullptr);
    auto& controller = *tile->get<TileController>();
    GameObject& label = controller.bonusValueCanvas->gameObject();
    EXPECT_FALSE(label.activeSelf());
    // Pressed at the very foot of its collider, below the drawn body: still held.
    const Rect r = tile->get<BoxCollider>()->worldRect();
    game->runner().pointerDown({r.center().x, r.y + 0.02f});
    game->runner().step();
    EXPECT_TRUE(controller.isChildMove);
    EXPECT_FALSE(tile->get<BoxCollider>()->enabled()) << "a held tile can't be pressed again or missed";
    EXPECT_TRUE(controller.characterPartical[0]->gameObject().activeSelf());
    EXPECT_TRUE(controller.characterPartical[0]->isPlaying());

    stepsSincePress = 0;
    while (stepsSincePress < 12) game->runner().step();
    EXPECT_TRUE(label.activeSelf());
    EXPECT_EQ(controller.bonusValueText->text, "+2");
    const float climbed = tile->child(0)->transform.localPosition.y;
    EXPECT_NEAR(climbed, 12 * 1.5f * controller.speed * 0.02f, 0.01f)
        << "half again as fast as the tile falls";
    EXPECT_TRUE(tile->activeSelf()) << "the finger keeps the falling tile";

    game->runner().pointerUp();
    game->runner().step();
    EXPECT_FALSE(controller.characterPartical[0]->gameObject().activeSelf());
    game->runner().step(37);
    EXPECT_TRUE(tile->activeSelf());
    game->runner().step(3);
    EXPECT_FALSE(tile->activeSelf()) << "switched off 0.65 s after the release";
}

TEST_F(LongTileTest, OnceTheFillReachesTheTopHoldingLongerPaysNothingMore) {
    GameObject* tile = waitForLongTile();
    ASSERT_NE(tile, nullptr);
    auto& controller = *tile->get<TileController>();
    const float height = tile->get<SpriteRenderer>()->size().y;
    const int gold = game->gold();
    game->runner().pointerDown(SongGame::touchPoint(*tile));
    game->runner().step();
    while (!controller.isTop) game->runner().step();
    EXPECT_GE(tile->child(0)->transform.localPosition.y, height);
    const float alphaAtTop = tile->get<SpriteRenderer>()->color.a;
    game->runner().step(20);
    EXPECT_LT(tile->get<SpriteRenderer>()->color.a, alphaAtTop) << "fading while still held";
    EXPECT_TRUE(tile->activeSelf());
    const std::string label = controller.bonusValueText->text;
    game->runner().pointerUp();
    game->runner().step();
    EXPECT_EQ(controller.bonusValueText->text, label);
    const int expected = 2 + (int(std::ceil(height / (1.5f * controller.speed * 0.02f))) + 9) / 10;
    EXPECT_EQ(game->gold() - gold, expected);
}

TEST_F(LongTileTest, AFingerSlidingAcrossAnUnpressedLongTileLetsItGoWithoutAHit) {
    GameObject* tile = waitForLongTile();
    ASSERT_NE(tile, nullptr);
    const Rect r = tile->get<BoxCollider>()->worldRect();
    // The finger comes down on a short tile (a hit), then slides across the long tile and off.
    GameObject* shortOne = game->tileInReach(true, false);
    ASSERT_NE(shortOne, nullptr);
    game->runner().pointerDown(SongGame::touchPoint(*shortOne));
    game->runner().step();
    const int gold = game->gold();
    const int hits = game->scoreManager().starSliderValue;
    game->runner().pointerMove(r.center());
    game->runner().step();
    game->runner().pointerMove(game->emptySpot());
    game->runner().step();
    EXPECT_EQ(game->gold(), gold) << "nothing is paid";
    EXPECT_EQ(game->scoreManager().starSliderValue, hits) << "no hit is counted";
    EXPECT_TRUE(tile->get<BoxCollider>()->enabled()) << "its collider stays on";
    game->runner().step(40);
    EXPECT_FALSE(tile->activeSelf()) << "yet it fades and goes 0.65 s later";
    game->runner().pointerUp();
}

// A second finger on a held tile is no second press: whichever finger lifts first, the tile
// counts one hit and pays one bonus, the one that a single finger's hold would have paid.
TEST_F(LongTileTest, ASecondFingerOnAHeldTileAddsNoHitAndNoBonus) {
    enum class Lift { SecondFirst, PresserFirst };
    for (const Lift lift : {Lift::SecondFirst, Lift::PresserFirst}) {
        SCOPED_TRACE(lift == Lift::SecondFirst ? "second finger lifts first" : "pressing finger lifts first");
        engine().afterFixedStep = nullptr;
        game.reset();
        SongGame::chooseLikeTheSongMenu();
        game = std::make_unique<SongGame>();
        engine().afterFixedStep = [this] { onPhysicsStep(); };
        GameObject* tile = waitForLongTile();
        ASSERT_NE(tile, nullptr);
        auto& controller = *tile->get<TileController>();
        const int gold = game->gold();
        const int hits = game->scoreManager().starSliderValue;
        constexpr int kPresser = 0, kSecond = 1;
        game->runner().pointerDown(SongGame::touchPoint(*tile), kPresser);
        game->runner().step(4);
        game->runner().pointerDown(SongGame::touchPoint(*tile), kSecond);
        game->runner().step(4);
        EXPECT_EQ(game->scoreManager().starSliderValue, hits + 1) << "the held tile is not pressed again";
        game->runner().pointerUp(lift == Lift::SecondFirst ? kSecond : kPresser);
        game->runner().step(3);
        EXPECT_EQ(controller.isChildMove, lift == Lift::SecondFirst) << "held while the presser stays";
        game->runner().pointerUp(lift == Lift::SecondFirst ? kPresser : kSecond);
        game->runner().step();
        const int bonus = TileController::bonusFor(controller.bonusValue);
        EXPECT_GT(bonus, 0);
        game->runner().step(3);
        constexpr int kPressPoints = 2;
        EXPECT_EQ(game->scoreManager().starSliderValue, hits + 1);
        EXPECT_EQ(game->gold() - gold, kPressPoints + bonus) << "one hit and one bonus";
        EXPECT_EQ(ScoreManager::comboScore, 3);
    }
}

// After the release the tile fades for 0.65 s; a touch on it then is no press and no miss.
TEST_F(LongTileTest, ATouchOnATileFadingAfterItsReleaseCostsNothing) {
    GameObject* tile = waitForLongTile();
    ASSERT_NE(tile, nullptr);
    hold(*tile, 5);
    ASSERT_TRUE(tile->activeSelf());
    const int gold = game->gold();
    const int hits = game->scoreManager().starSliderValue;
    game->runner().pointerDown(SongGame::touchPoint(*tile), 2);
    game->runner().step();
    game->runner().pointerUp(2);
    game->runner().step();
    EXPECT_TRUE(tile->activeSelf()) << "still fading";
    EXPECT_EQ(ScoreManager::comboScore, 3) << "not a touch on the empty field";
    EXPECT_EQ(game->scoreManager().starSliderValue, hits);
    EXPECT_EQ(game->gold(), gold) << "nothing more is paid";
}

// What is left of a fading tile lies under every live tile: a short tile behind it still takes the
// touch.
TEST_F(LongTileTest, ALiveTileBehindAFadingOneStillTakesTheTouch) {
    GameObject* tile = waitForLongTile();
    ASSERT_NE(tile, nullptr);
    hold(*tile, 5);
    // A short tile of any column, brought right behind it.
    GameObject* behind = game->shortTiles()[0];
    behind->get<BoxCollider>()->setEnabled(true);
    behind->setActive(true);
    behind->transform.setPosition(tile->transform.position());
    const int hits = game->scoreManager().starSliderValue;
    const Vec2 at = SongGame::touchPoint(*behind);
    ASSERT_TRUE(tile->get<BoxCollider>()->worldRect().contains(at));
    game->runner().pointerDown(at, 2);
    game->runner().step();
    game->runner().pointerUp(2);
    game->runner().step();
    EXPECT_EQ(game->scoreManager().starSliderValue, hits + 1);
    EXPECT_FALSE(behind->get<BoxCollider>()->enabled()) << "the short tile was hit";
    EXPECT_EQ(ScoreManager::comboScore, 3);
}

TEST_F(LongTileTest, AnUntouchedLongTileIsAMissAndLeavesTheMissZoneAlone) {
    GameObject* tile = waitForLongTile();
    ASSERT_NE(tile, nullptr);
    GameObject& zone = game->object("Miss Zone");
    const int lives = ScoreManager::comboScore;
    while (tile->activeSelf()) game->playFor(1.0 / 60, tile);
    EXPECT_EQ(ScoreManager::comboScore, lives - 1);
    EXPECT_TRUE(zone.activeSelf()) << "the zone is tagged Border";
}

TEST_F(LongTileTest, ALongTileSwitchesOffAnotherLongTileItMeets) {
    GameObject* first = waitForLongTile();
    ASSERT_NE(first, nullptr);
    GameObject* second = nullptr;
    for (GameObject* t : game->longTiles())
        if (t != first) second = t;
    // Use a tile of another column as the one that drops onto it.
    second->transform.setPosition(first->transform.position() + Vec2{0, 0.5f});
    second->get<BoxCollider>()->setEnabled(true);
    second->setActive(true);
    game->runner().step(2);
    EXPECT_NE(first->activeSelf(), second->activeSelf()) << "one of the two is switched off";
    EXPECT_EQ(ScoreManager::comboScore, 3);
}

}  // namespace
}  // namespace tf::test
