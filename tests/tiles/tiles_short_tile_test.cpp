// A short tile in the running song game: a touch scores it at once, it fades over 60 frames and
// frees its column; it falls at the song's speed.
#include <gtest/gtest.h>

#include "soundgen/content_sounds.h"
#include "support/songgame_test_support.h"
#include "tiles/tile_controller.h"
#include "tiles/tile_controller_short.h"

namespace tf::test {
namespace {

using ShortTileTest = SongGameTest;

TEST_F(ShortTileTest, ATouchScoresFadesOverSixtyFramesAndFreesTheColumn) {
    SongGame game;
    GameObject* tile = nullptr;
    while (!(tile = game.tileInReach(true, false))) game.runner().step();
    const int hitsBefore = game.scoreManager().starSliderValue;

    game.runner().pointerDown(SongGame::touchPoint(*tile));  // a finger that stays down
    game.runner().step();
    EXPECT_EQ(game.runScore(), 2) << "two points for the first hit of a run";
    EXPECT_EQ(game.gold(), 2);
    EXPECT_EQ(game.label("Score").text, "2");
    EXPECT_EQ(game.scoreManager().starSliderValue, hitsBefore + 1);
    EXPECT_FALSE(tile->get<BoxCollider>()->enabled()) << "a tile is hit once";
    EXPECT_TRUE(tile->get<TileControllerShort>()->myPartical->isPlaying());

    // The fade began in the hit frame (its step 0 keeps the colour) and took step 1 at that
    // frame's end; each step blends from what the last one left.
    EXPECT_FLOAT_EQ(tile->get<SpriteRenderer>()->color.a, 1 - 1.f / 59);
    game.runner().step(29);
    const float midway = tile->get<SpriteRenderer>()->color.a;
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 1);
    game.runner().step(29);
    EXPECT_TRUE(tile->activeSelf());
    EXPECT_FLOAT_EQ(tile->get<SpriteRenderer>()->color.a, 0) << "on the target at frame 59";
    game.runner().step();
    EXPECT_FALSE(tile->activeSelf()) << "switched off after the 60th end of frame";
    EXPECT_EQ(game.runScore(), 2) << "a finger resting on the field scores nothing more";
    game.runner().pointerUp();

    // The column is free, and a later spawn step dresses the tile afresh.
    for (int i = 0; i < 200 && !tile->activeSelf(); ++i) game.runner().step();
    ASSERT_TRUE(tile->activeSelf());
    EXPECT_EQ(tile->get<SpriteRenderer>()->color, Color::white());
    EXPECT_TRUE(tile->get<BoxCollider>()->enabled());
}

// A tile that fades after its hit still covers the field below it: a second finger in the same
// frame, or a second tap a few frames later, is neither a hit nor a miss.
TEST_F(ShortTileTest, ATouchOnATileFadingAfterItsHitIsNoMiss) {
    struct Case {
        const char* what;
        int framesBetween;
    };
    for (const Case c :
         {Case{"second finger in the same frame", 0}, Case{"second tap five frames later", 5}}) {
        SCOPED_TRACE(c.what);
        SongGame::chooseLikeTheSongMenu();
        SongGame game;
        // Well down the field, where a touch beside the tiles is a miss.
        auto lowTile = [&]() -> GameObject* {
            GameObject* t = game.tileInReach(true, false);
            return t && t->get<BoxCollider>()->worldRect().y < 0 ? t : nullptr;
        };
        GameObject* tile = nullptr;
        while (!(tile = lowTile())) game.playFor(1.0 / 60);
        const int hits = game.scoreManager().starSliderValue;
        game.runner().pointerDown(SongGame::touchPoint(*tile), 1);
        if (c.framesBetween > 0) {
            game.runner().pointerUp(1);
            game.runner().step(c.framesBetween);
        }
        game.runner().pointerDown(SongGame::touchPoint(*tile), 2);
        game.runner().step();
        game.runner().pointerUp(2);
        if (c.framesBetween == 0) game.runner().pointerUp(1);
        game.runner().step();
        EXPECT_TRUE(tile->activeSelf()) << "still fading";
        EXPECT_EQ(game.scoreManager().starSliderValue, hits + 1) << "one hit";
        EXPECT_EQ(ScoreManager::comboScore, 3) << "no life lost";
        EXPECT_EQ(game.lives(), "3");
    }
}

TEST_F(ShortTileTest, AFingerSlidingOntoATileHitsIt) {
    SongGame game;
    GameObject* tile = nullptr;
    while (!(tile = game.tileInReach(true, false))) game.runner().step();
    // Down on a tile first (so the touch itself is no miss), then slide onto another spot of
    // the field and back onto the next tile as it arrives.
    game.runner().pointerDown(SongGame::touchPoint(*tile));
    game.runner().step();
    const int score = game.runScore();
    GameObject* next = nullptr;
    for (int i = 0; i < 600 && !next; ++i) {
        game.runner().step();
        next = game.tileInReach(true, false);
    }
    ASSERT_NE(next, nullptr);
    game.runner().pointerMove(SongGame::touchPoint(*next));
    game.runner().step();
    EXPECT_EQ(game.runScore(), score + 2);
    EXPECT_FALSE(next->get<BoxCollider>()->enabled());
    EXPECT_EQ(ScoreManager::comboScore, 3);
    game.runner().pointerUp();
}

TEST_F(ShortTileTest, TheFadeCountsFramesAndGoesOnWhileTimeIsFrozen) {
    SongGame game;
    GameObject* tile = nullptr;
    while (!(tile = game.tileInReach(true, false))) game.runner().step();
    game.runner().pointerDown(SongGame::touchPoint(*tile));
    game.runner().pointerUp();
    game.runner().step();
    game.tap("Pause Button");  // two more frames, the second already frozen
    ASSERT_EQ(Time::timeScale(), 0);
    const Vec2 frozenAt = tile->transform.position();
    game.runner().step(57);
    EXPECT_FALSE(tile->activeSelf());
    EXPECT_EQ(tile->transform.position().y, frozenAt.y) << "but it did not fall meanwhile";
}

struct FallSpeedCase {
    float rpm;
    float shortSpeed;
    float longSpeed;
};

class FallSpeedTest : public SongGameTest, public ::testing::WithParamInterface<FallSpeedCase> {};

// With no song chosen, short and long tiles both fall at the first song's speed: a long tile that
// fell faster would overrun the short tiles ahead of it.
TEST_P(FallSpeedTest, TilesFallAtTheSongsSpeedOrTheFirstSongsWhenNoneIsChosen) {
    SelectMusicController::rpm = GetParam().rpm;
    SongGame game;
    float shortSpeed = -1, longSpeed = -1;
    for (int i = 0; i < 900 && (shortSpeed < 0 || longSpeed < 0); ++i) {
        game.runner().step();
        for (GameObject* t : game.shortTiles())
            if (t->activeSelf()) shortSpeed = -t->get<Rigidbody2D>()->velocity.y;
        for (GameObject* t : game.longTiles())
            if (t->activeSelf()) longSpeed = -t->get<Rigidbody2D>()->velocity.y;
    }
    const float firstSong = content::songs().front().rpm;
    EXPECT_FLOAT_EQ(shortSpeed, GetParam().shortSpeed < 0 ? firstSong : GetParam().shortSpeed);
    EXPECT_FLOAT_EQ(longSpeed, GetParam().longSpeed < 0 ? firstSong : GetParam().longSpeed);
}

// -1: the first song's speed.
INSTANTIATE_TEST_SUITE_P(Songs, FallSpeedTest,
                         ::testing::Values(FallSpeedCase{0, -1, -1}, FallSpeedCase{6.2f, 6.2f, 6.2f},
                                           FallSpeedCase{5.5f, 5.5f, 5.5f}));

TEST_F(ShortTileTest, ATileThatMeetsALongTileLeavesPlayWithoutScoreOrMiss) {
    SongGame game;
    GameObject* longTile = nullptr;
    GameObject* shortTile = nullptr;
    for (int i = 0; i < 900 && !(longTile && shortTile); ++i) {
        game.playFor(1.0 / 60);
        longTile = shortTile = nullptr;
        for (GameObject* t : game.longTiles())
            if (t->activeSelf() && t->get<BoxCollider>()->enabled()) longTile = t;
        for (GameObject* t : game.shortTiles())
            if (t->activeSelf() && t->get<BoxCollider>()->enabled()) shortTile = t;
    }
    ASSERT_TRUE(longTile && shortTile);
    const int score = game.runScore();
    const int lives = ScoreManager::comboScore;

    shortTile->transform.setPosition(longTile->transform.position());  // the two meet
    game.runner().step(2);
    EXPECT_FALSE(shortTile->activeSelf());
    EXPECT_TRUE(longTile->activeSelf());
    EXPECT_EQ(game.runScore(), score);
    EXPECT_EQ(ScoreManager::comboScore, lives);
}

}  // namespace
}  // namespace tf::test
