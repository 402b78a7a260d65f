// The song game's layers that never move are drawn as one backdrop picture: which layers go
// there, and that the picture follows the background's tint.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/draw.h"
#include "platform/ui/text_cache.h"
#include "support/songgame_test_support.h"

namespace tf::test {
namespace {

class SongGameBackdrop : public ::testing::Test {
protected:
    void SetUp() override { SongGame::chooseLikeTheSongMenu(); }
    DrawList listOf(SongGame& game) {
        DrawList list;
        paintScene(game.scene(), list, game.engine().text());
        return list;
    }
};

TEST_F(SongGameBackdrop, BackgroundShadeColumnLinesAndMissLineAreTheBackdrop) {
    SongGame game;
    game.playFor(3);
    const DrawList list = listOf(game);
    auto imageOf = [&](const char* name) {
        return game.object(name).get<SpriteRenderer>()->sprite->image.get();
    };
    ASSERT_EQ(list.backdrop.size(), 6u);  // background, vignette, three column lines, miss line
    EXPECT_EQ(list.backdrop[0].image, imageOf("Background"));
    EXPECT_EQ(list.backdrop[1].image, imageOf("Vignette"));
    EXPECT_NE(list.backdropKey, 0u);
    for (const char* layer : {"Background", "Vignette", "Column Line 1", "Miss Line"})
        EXPECT_TRUE(std::none_of(list.quads.begin(), list.quads.end(),
                                 [&](const DrawQuad& q) { return q.image == imageOf(layer); }))
            << layer << " is drawn again above the backdrop";
    // The tiles still fall over it as quads of their own.
    EXPECT_FALSE(list.quads.empty());
}

TEST_F(SongGameBackdrop, TintingTheBackgroundMakesANewLookAndTheOldOneComesBack) {
    SongGame game;
    game.playFor(3);  // tiles in play
    auto& background = *game.object("Background").get<SpriteRenderer>();
    const std::uint64_t plain = listOf(game).backdropKey;
    const Color before = background.color;
    background.color = Color{0.6f, 0.8f, 1, 1};
    EXPECT_NE(listOf(game).backdropKey, plain);
    background.color = before;
    EXPECT_EQ(listOf(game).backdropKey, plain);
    // A layer that sorts above something else is an ordinary quad again.
    background.sortingOrder = 100;
    const DrawList list = listOf(game);
    EXPECT_TRUE(std::none_of(list.backdrop.begin(), list.backdrop.end(),
                             [&](const DrawQuad& q) { return q.image == background.sprite->image.get(); }));
    EXPECT_TRUE(std::any_of(list.quads.begin(), list.quads.end(),
                            [&](const DrawQuad& q) { return q.image == background.sprite->image.get(); }));
}

}  // namespace
}  // namespace tf::test
