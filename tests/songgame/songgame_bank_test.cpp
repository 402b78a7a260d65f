// The bank's best score in the running song game: "BestSkor" follows every new record, and the
// celebration pop-up shows at most once per scene, only when the scene's first record is above
// 200. The pop-up goes back to the pool 3.3 s of game time after it was shown. Also: a sound that
// the sound table lacks is logged and not played.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/log.h"
#include "progress/sound_manager.h"
#include "support/songgame_test_support.h"

namespace tf::test {
namespace {

using BankTest = SongGameTest;

std::vector<GameObject*> bestScorePopUpsShown(Scene& scene) {
    std::vector<GameObject*> out;
    scene.forEach([&](GameObject& o) {
        if (o.tag == "BestScorePartical" && o.activeInHierarchy()) out.push_back(&o);
    });
    return out;
}

TEST_F(BankTest, AFirstRecordAbove200ShowsOnePopUpForTheWholeScene) {
    SongGame game;
    game.prefs().setInt(keys::BestSkor, 250);
    int shownAt = -1, showings = 0;
    std::vector<GameObject*> before;
    while (game.runScore() < 420) {
        game.hitOneTile();
        const auto shown = bestScorePopUpsShown(game.scene());
        for (GameObject* p : shown) {
            if (std::find(before.begin(), before.end(), p) != before.end()) continue;
            ++showings;
            if (shownAt < 0) {
                shownAt = game.runScore();
                // Shown at (0, 3.14); it has drifted up for one frame since.
                EXPECT_FLOAT_EQ(p->transform.position().x, 0);
                EXPECT_NEAR(p->transform.position().y, 3.14f, 0.01f);
            }
        }
        before = shown;
        if (game.runScore() > 250) {
            EXPECT_EQ(game.prefs().getInt(keys::BestSkor), game.runScore());
        }
    }
    EXPECT_EQ(showings, 1);
    EXPECT_GT(shownAt, 250) << "with the first hit past the old record";
    EXPECT_LE(shownAt, 253);
}

TEST_F(BankTest, AFirstRecordOf200OrLessMeansNoPopUpInThatScene) {
    SongGame game;  // a fresh install: "BestSkor" is 0, so the first hit is already a record
    while (game.runScore() < 320) {
        game.hitOneTile();
        ASSERT_TRUE(bestScorePopUpsShown(game.scene()).empty()) << "at " << game.runScore();
    }
    EXPECT_EQ(game.prefs().getInt(keys::BestSkor), game.runScore());
}

// The wait counts game time: a pause holds the pop-up on the screen.
TEST_F(BankTest, ThePopUpGoesAfterThreePointThreeSecondsOfGameTime) {
    SongGame game;
    game.prefs().setInt(keys::BestSkor, 250);
    while (bestScorePopUpsShown(game.scene()).empty()) game.hitOneTile();
    GameObject& popUp = *bestScorePopUpsShown(game.scene())[0];
    const double shownAt = Time::time();
    game.playFor(1);
    game.tap("Pause Button");
    game.runner().step(300);
    EXPECT_TRUE(popUp.activeSelf()) << "time stands still under the pause panel";
    game.tap("Resume");
    while (popUp.activeSelf() && Time::time() - shownAt < 5) game.playFor(1.0 / 60);
    EXPECT_FALSE(popUp.activeSelf());
    EXPECT_NEAR(Time::time() - shownAt, 3.3, 1.0 / 60 + 1e-9);
}

TEST_F(BankTest, ASoundMissingFromTheTableIsLoggedAndNothingPlays) {
    SongGame game;
    Log::Capture log;
    int sounds = 0;
    SoundManager::PlaySound(Sound::ads, 0.25f);
    game.scene().forEach([&](GameObject& o) { sounds += o.name == "Sound"; });
    EXPECT_EQ(log.count(LogLevel::Error, "Soundadsnot found!"), 1);
    EXPECT_EQ(sounds, 0);
}

}  // namespace
}  // namespace tf::test
