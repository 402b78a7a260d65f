// The short-tile spawner in the running song game: which column each spawn step fills, how the
// free-column count carries over between searches, and when a step runs itself again.
#include <gtest/gtest.h>

#include <string>

#include "support/songgame_test_support.h"
#include "tiles/spawner_controls.h"
#include "tiles/spawner_long_controls.h"

namespace tf::test {
namespace {

class ShortSpawnerTest : public SongGameTest {
protected:
    void SetUp() override {
        SongGameTest::SetUp();
        start();
    }
    void start() {
        game.reset();
        game = std::make_unique<SongGame>();
    }
    SpawnerControls& spawner() { return *game->object("Short Tile Spawner").get<SpawnerControls>(); }

    // "ABCD" with a letter for every column whose tile is switched on, "-" for a free one.
    std::string busy() {
        std::string s;
        const char* names = "ABCD";
        int i = 0;
        for (GameObject* t : game->shortTiles()) {
            s += t->activeSelf() ? names[i] : '-';
            ++i;
        }
        return s;
    }

    // Steps until the short spawner's state changes; returns the new state.
    std::string nextChange(int maxFrames = 200) {
        const std::string before = busy();
        for (int i = 0; i < maxFrames; ++i) {
            game->runner().step();
            if (busy() != before) return busy();
        }
        return busy();
    }

    std::unique_ptr<SongGame> game;
};

// Four columns A to D, all free, counter 0: B is picked, then C and D by the re-runs 0.01 s
// apart, leaving the counter at 1; the next tick of the loop picks A at once.
TEST_F(ShortSpawnerTest, FillsTheColumnsAsInTheWorkedExample) {
    ASSERT_EQ(busy(), "----");
    EXPECT_EQ(spawner().spawnTileTime, 0);

    int frames = 0;
    while (busy() == "----" && frames < 120) game->runner().step(), ++frames;
    EXPECT_EQ(busy(), "-B--");
    EXPECT_NEAR(Time::time(), 1.0, 0.05) << "the first tile comes one second in";
    EXPECT_EQ(spawner().spawnTileTime, 0) << "the look-ahead counted A and C and reset";
    EXPECT_TRUE(spawner().isInvoking("SpawnUntil"));

    game->runner().step();
    EXPECT_EQ(busy(), "-BC-") << "the re-run 0.01 s later picks C";
    EXPECT_EQ(spawner().spawnTileTime, 0);
    EXPECT_TRUE(spawner().isInvoking("SpawnUntil"));

    game->runner().step();
    EXPECT_EQ(busy(), "-BCD");
    EXPECT_EQ(spawner().spawnTileTime, 1) << "the last look-ahead counted A and found nothing more";
    EXPECT_FALSE(spawner().isInvoking("SpawnUntil"));

    const double thirdStep = Time::time();
    EXPECT_EQ(nextChange(), "ABCD");
    EXPECT_NEAR(Time::time() - thirdStep, 1.0, 0.05) << "A waits for the loop's next tick";
    EXPECT_EQ(spawner().spawnTileTime, 0);
    EXPECT_FALSE(spawner().isInvoking("SpawnUntil"));
}

TEST_F(ShortSpawnerTest, PlacesNewTilesOutOfSightAboveTheirColumnOpaqueAndTouchable) {
    nextChange();
    GameObject* b = game->shortTiles()[1];
    const GameObject& column = *b->parent();
    const float offset = b->transform.position().y - column.transform.position().y;
    const SpawnerControls& s = spawner();
    EXPECT_GE(offset, s.minTile);
    EXPECT_LE(offset, s.maxTile + 0.1f);
    EXPECT_FLOAT_EQ(b->transform.position().x, column.transform.position().x);
    EXPECT_GT(b->get<BoxCollider>()->worldRect().y, Camera::orthographicSize) << "starts out of sight";
    EXPECT_EQ(b->get<SpriteRenderer>()->color, Color::white());
    EXPECT_TRUE(b->get<BoxCollider>()->enabled());
}

// The busy-column cases watch the short spawner alone: a slow song keeps the tiles on the field
// for many ticks, and the long tiles (which switch off short tiles they meet) stay away.
class BusyColumnsTest : public ShortSpawnerTest {
protected:
    void SetUp() override {
        SongGameTest::SetUp();
        SelectMusicController::rpm = 0.3f;
        start();
        game->object("Long Tile Spawner").setActive(false);
        while (busy() != "ABCD" && Time::time() < 5) game->runner().step();
    }
};

TEST_F(BusyColumnsTest, WithEveryColumnBusyAStepPlacesNothingAndCountsNothing) {
    ASSERT_EQ(busy(), "ABCD");
    std::vector<Vec2> before;
    for (GameObject* t : game->shortTiles()) before.push_back(t->transform.position());
    const int counter = spawner().spawnTileTime;

    game->runner().stepSeconds(1.2);  // past the next tick of the loop
    ASSERT_EQ(busy(), "ABCD");
    EXPECT_EQ(spawner().spawnTileTime, counter);
    EXPECT_FALSE(spawner().isInvoking("SpawnUntil"));
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(game->shortTiles()[i]->transform.position().y, before[i].y - 0.3f * 1.2f, 0.05f)
            << "still falling, not placed again";
}

// One free column with the counter at 0: each step counts it twice (search and look-ahead) and
// keeps re-running every 0.01 s without filling it, until a second column is freed.
TEST_F(BusyColumnsTest, ALoneFreeColumnWaitsForASecondOne) {
    ASSERT_EQ(busy(), "ABCD");
    ASSERT_EQ(spawner().spawnTileTime, 0);

    game->shortTiles()[2]->setActive(false);  // C leaves play (as a tile under another does)
    game->runner().stepSeconds(1.2);
    EXPECT_EQ(busy(), "AB-D");
    EXPECT_TRUE(spawner().isInvoking("SpawnUntil")) << "the chain keeps running";
    EXPECT_EQ(spawner().spawnTileTime, 0);

    game->shortTiles()[0]->setActive(false);  // now A is free too
    EXPECT_EQ(nextChange(), "-BCD") << "the later of the two is filled first";
    EXPECT_EQ(nextChange(), "ABCD");
}

TEST_F(ShortSpawnerTest, LongTileSpawnerSizesEachTileAndItsCollider) {
    GameObject* placed = nullptr;
    for (int i = 0; i < 600 && !placed; ++i) {
        game->runner().step();
        for (GameObject* t : game->longTiles())
            if (t->activeSelf()) placed = t;
    }
    ASSERT_NE(placed, nullptr);
    const Vec2 body = placed->get<SpriteRenderer>()->size();
    EXPECT_FLOAT_EQ(body.x, 1);
    EXPECT_GE(body.y, 1.75f);
    EXPECT_LE(body.y, 3.f);
    EXPECT_EQ(placed->get<SpriteRenderer>()->drawMode, SpriteRenderer::DrawMode::Tiled);
    const BoxCollider& box = *placed->get<BoxCollider>();
    EXPECT_FLOAT_EQ(box.size.x, 0.7f);
    EXPECT_FLOAT_EQ(box.size.y, body.y + 0.65f);
}

}  // namespace
}  // namespace tf::test
