// The song game's tutorial and pause panels: both freeze the game and hold the song while shown.
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "songgame/song_manager.h"
#include "soundgen/content_sounds.h"
#include "support/desktop_test_support.h"
#include "support/songgame_test_support.h"

namespace tf::test {
namespace {

using PanelsTest = SongGameTest;

// Looked up through SongManager::Instance on each call, so a song game must be running first, and
// after a scene load the next call reads whatever Instance then points to.
AudioSource& song() { return *SongManager::Instance->audioSource; }

TEST_F(PanelsTest, TheControlsTutorialShowsOnceAndHoldsTheGameUntilDismissed) {
    SongGame game({.tutorialSeen = false});
    GameObject& tutorial = game.object("Controls Tutorial");
    EXPECT_TRUE(tutorial.activeInHierarchy());
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_FALSE(song().isPlaying()) << "held under the panel";
    // Frames keep running while the time scale is 0, so a tile that moved or spawned per frame
    // instead of by game time would show up here.
    game.runner().step(90);
    for (GameObject* t : game.shortTiles()) EXPECT_FALSE(t->activeSelf()) << "nothing falls yet";

    game.tap("Got It");
    EXPECT_FALSE(tutorial.activeInHierarchy());
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(song().isPlaying());
    EXPECT_EQ(game.prefs().getInt(keys::ReadyTutorials), 1);

    // The same runner keeps its preferences, so this second load meets the ReadyTutorials flag set
    // above. The panel is looked up anew because the old reference belongs to the replaced scene.
    game.runner().loadScene(kSongGameScene);
    EXPECT_FALSE(game.object("Controls Tutorial").activeInHierarchy()) << "only the first time";
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(PanelsTest, PauseFreezesTheFieldAndResumeCarriesOn) {
    SongGame game;
    // Without the count-in, the checks after the Resume tap can expect time and song to run at
    // once, with no stepping between.
    setCountIn(game.prefs(), false);  // RESUME as it was before the count-in
    EXPECT_TRUE(song().isPlaying());
    EXPECT_TRUE(song().loop);
    EXPECT_EQ(song().clip, content::songClip(0));
    game.runner().stepSeconds(2);
    game.tap("Pause Button");
    EXPECT_TRUE(game.object("Pause Panel").activeInHierarchy());
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_FALSE(song().isPlaying());
    const double t = Time::time();
    game.runner().stepSeconds(3);
    EXPECT_EQ(Time::time(), t);
    EXPECT_EQ(ScoreManager::comboScore, 3) << "no tile fell meanwhile";

    game.tap("Resume");
    EXPECT_FALSE(game.object("Pause Panel").activeInHierarchy());
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(song().isPlaying());
}

TEST_F(PanelsTest, ThePauseButtonTakesTheTouchAndTheDisplayDoesNot) {
    SongGame game;
    // Rects and touch points count y in opposite directions, so a centre at y = 100 is passed as
    // canvasHeight() - 100.
    const auto hitAt = [&](Vec2 canvas) { return game.engine().input().hitTest(game.scene(), canvas); };
    GameObject& pause = game.object("Pause Button");
    const Rect r = pause.get<ui::RectTransform>()->rect();
    EXPECT_EQ(hitAt({r.center().x, canvasHeight() - r.center().y}), &pause);
    // The score, the lives and the balances let touches through to the field below them.
    for (const char* name : {"Score", "Lives", "Gold Chip", "Diamonds Chip", "Star Bar"}) {
        const Rect l = game.object(name).get<ui::RectTransform>()->rect();
        GameObject* hit = hitAt({l.center().x, canvasHeight() - l.center().y});
        // Tiles are in play, so the touch may find nothing, the field or something with a
        // collider. What fails is a display element taking it.
        EXPECT_TRUE(hit == nullptr || hit->name == "Empty Field" || hit->get<BoxCollider>()) << name;
    }
}

}  // namespace
}  // namespace tf::test
