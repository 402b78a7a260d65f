// The song menu's side of SONG mode: the choice between CLASSIC and SONG, kept in the store and
// lit on the menu, and the stars of each song's best SONG mode run on its row.
#include "art/catalog.h"
#include "progress/keys.h"
#include "results/best_results.h"
#include "scenes/shared/scenes.h"
#include "songmode/play_mode.h"
#include "support/menu_test_support.h"
#include "support/screenshot_support.h"

namespace tf::test {
namespace {

// Drives the song menu from the main menu with taps and reads the outcome from the store and from
// the images on screen. Each test first calls enterSongMenu, optionally seeding the store through
// its callback, and then lit or litStars turns an image's sprite or colour into a value to
// compare.
class SongModeMenu : public MenuTest {
protected:
    void enterSongMenu(const std::function<void(Prefs&)>& before = {}) {
        // The caller's callback runs after the splash key is set, so it adds to that setup and
        // could override it.
        launch(kMainMenuScene, {}, [&](Prefs& p) {
            p.setInt(keys::TSplash, 1);
            if (before) before(p);
        });
        tap("Songs Button");
        settle();
        // A failed ASSERT here returns from this helper only; the calling test carries on.
        ASSERT_EQ(sceneIndex(), kSongMenuScene);
        if (shown("T4")) tap("T4/Close");
    }
    bool lit(std::string_view button) {
        return object(button).get<ui::Image>()->sprite == art::sprite("ui.button.cyan");
    }
    int litStars(int song) {
        int n = 0;
        // Stars are named from 1 while song rows count from 0. A star counts as lit when its blue
        // is below 0.5, each comparison adding 0 or 1.
        for (int i = 1; i <= 3; ++i)
            n += object("Song Row " + std::to_string(song) + "/Star " + std::to_string(i))
                     .get<ui::Image>()
                     ->color.b < 0.5f;
        return n;
    }
};

TEST_F(SongModeMenu, TheChoiceOfModeIsKeptAndShown) {
    enterSongMenu();
    EXPECT_TRUE(lit("Classic Mode Button")) << "CLASSIC until the player chooses";
    EXPECT_FALSE(lit("Song Mode Button"));
    tap("Song Mode Button");
    settle();
    // Read back from the store, so a button that only changed its picture would fail.
    EXPECT_EQ(songmode::chosenPlayMode(store()), songmode::PlayMode::Song);
    EXPECT_TRUE(lit("Song Mode Button"));
    EXPECT_FALSE(lit("Classic Mode Button"));
    tap("Classic Mode Button");
    settle();
    EXPECT_EQ(songmode::chosenPlayMode(store()), songmode::PlayMode::Classic);
}

TEST_F(SongModeMenu, EachRowShowsTheStarsOfItsBestSongModeRun) {
    enterSongMenu([](Prefs& p) {
        results::keepBest(p, 1, songmode::PlayMode::Song, {240, 2});
        results::keepBest(p, 3, songmode::PlayMode::Song, {500, 3});
        results::keepBest(p, 4, songmode::PlayMode::Classic, {900, 3});  // CLASSIC earns no stars here
    });
    // Song 0 was given no result, so its row must show no lit star.
    EXPECT_EQ(litStars(0), 0);
    EXPECT_EQ(litStars(1), 2);
    EXPECT_EQ(litStars(3), 3);
    EXPECT_EQ(litStars(4), 0);
}

// docs/song_list_stars.png, made with
//   TILEFALL_SCREENSHOT_DIR=docs build/tilefall_tests --gtest_filter='SongModeMenu.Screenshot'
TEST_F(SongModeMenu, Screenshot) {
    withText_ = true;
    enterSongMenu([](Prefs& p) {
        songmode::choosePlayMode(p, songmode::PlayMode::Song);
        // Songs 0 to 3 get the key, but only 0 to 2 get a run, leaving row 3 without stars.
        for (int n = 0; n < 4; ++n) p.setString(keys::med(n), keys::Acik);
        results::keepBest(p, 0, songmode::PlayMode::Song, {220, 3});
        results::keepBest(p, 1, songmode::PlayMode::Song, {180, 2});
        results::keepBest(p, 2, songmode::PlayMode::Song, {96, 1});
    });
    settle(30);
    saveScreenshot(runner(), screenshotDir("songmode"), "song_list_stars", 40000);
}

}  // namespace
}  // namespace tf::test
