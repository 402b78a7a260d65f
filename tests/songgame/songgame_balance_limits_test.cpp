// Balances near the int limits stop there: a hit never wraps a rich player's gold round to a debt,
// and the play-again take-back after such a run stays within the limits too.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "progress/balance.h"
#include "support/songgame_test_support.h"

namespace tf {
namespace {

TEST(SaturatingAdd, StopsAtTheIntLimitsAndIsExactInside) {
    struct Case {
        int value;
        std::int64_t amount;
        int expected;
    };
    const Case cases[] = {
        {INT_MAX - 1, 1, INT_MAX},
        {INT_MAX - 1, 2, INT_MAX},
        {INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN + 1, -1, INT_MIN},
        {INT_MIN, -1000, INT_MIN},
        {INT_MIN, INT64_MIN, INT_MIN},
        {INT_MAX, INT64_MAX, INT_MAX},
        {INT_MIN, INT64_MAX, INT_MAX},
        {INT_MAX, -std::int64_t(INT_MAX) - INT_MAX, -INT_MAX},
        {-1000, 1500, 500},
        {0, -1000, -1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(saturatingAdd(c.value, c.amount), c.expected) << c.value << " + " << c.amount;
    EXPECT_EQ(wholeAmount(2.9), 2);
    EXPECT_EQ(wholeAmount(-2.9), -2);
    EXPECT_EQ(saturatingAdd(INT_MAX - 5, wholeAmount(1e30)), INT_MAX);
}

class BalanceLimitsTest : public test::SongGameTest {};

TEST_F(BalanceLimitsTest, HitsStopTheGoldAtTheTop) {
    test::SongGame game({.gold = INT_MAX - 1});
    game.hitTiles(3);
    EXPECT_EQ(game.gold(), INT_MAX);
    EXPECT_EQ(game.label("Gold").text, "2,147,483,647");
    EXPECT_EQ(game.runScore(), 6) << "the run score counts on normally";
}

TEST_F(BalanceLimitsTest, AHitWorthMoreThanAnIntBooksTheTopAndPlayingAgainStaysInRange) {
    ReadyMusicGameController::butonPuanBonus = INT_MAX;  // points per hit: twice that
    test::SongGame game({.gold = -1000});
    game.hitTiles(2);
    EXPECT_EQ(game.runScore(), INT_MAX);
    EXPECT_EQ(game.gold(), INT_MAX);
    EXPECT_EQ(game.prefs().getInt(keys::BestSkor), INT_MAX);
    EXPECT_EQ(game.label("Score").text, "2147483647");

    game.loseAllLives();
    ASSERT_TRUE(game.gameOverShown());
    game.tap("Continue Gold");
    EXPECT_EQ(game.gold(), INT_MAX - 1000);
    game.runner().stepSeconds(2.5);  // the count-in
    game.runner().step(30);
    game.loseAllLives();
    game.tap("Play Again");
    // The gold stopped at the top, less the continue, and the take-back is the run score, itself
    // stopped at the top: INT_MAX - 1000 - INT_MAX, with no wrap on the way.
    EXPECT_EQ(game.gold(), -1000);
}

}  // namespace
}  // namespace tf
