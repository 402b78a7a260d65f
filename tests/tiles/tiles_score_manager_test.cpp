// The score manager in the running song game: lives and game over, the score windows, the star
// bar and the cool picture, the hit-sound swell, vibration and the hit sounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "soundgen/content_sounds.h"
#include "support/desktop_test_support.h"
#include "support/songgame_test_support.h"

namespace tf::test {
namespace {

using ScoreManagerTest = SongGameTest;

TEST_F(ScoreManagerTest, ThreeMissesEndTheRunAndFreezeTime) {
    SongGame game;
    EXPECT_EQ(game.lives(), "3");
    std::vector<std::string> shown;
    // One tile at a time falls through the miss zone untouched; the others are caught.
    GameObject* missed = nullptr;
    for (int i = 0; i < 60 * 40 && !game.gameOverShown(); ++i) {
        if (!missed || !missed->activeSelf()) missed = game.tileInReach();
        game.playFor(1.0 / 60, missed);
        if (shown.empty() || shown.back() != game.lives()) shown.push_back(game.lives());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "0"}));
    ASSERT_TRUE(game.gameOverShown());
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(game.object("Lives").get<Animator>()->getBool("Health")) << "frozen with the flag up";
    EXPECT_FALSE(game.scoreManager().hitSFX->isPlaying());

    // Nothing moves while the panel is up.
    const double t = Time::time();
    std::vector<Vec2> at;
    for (GameObject* tile : game.shortTiles()) at.push_back(tile->transform.position());
    game.runner().step(120);
    EXPECT_EQ(Time::time(), t);
    for (std::size_t i = 0; i < at.size(); ++i)
        EXPECT_EQ(game.shortTiles()[i]->transform.position().y, at[i].y);
    EXPECT_TRUE(game.object("Lives").get<Animator>()->getBool("Health"));
    EXPECT_TRUE(game.button("Continue Gold").interactable());
}

TEST_F(ScoreManagerTest, ATouchBesideTheTilesCostsALife) {
    SongGame game;
    game.runner().step(30);
    game.tapEmptyField();
    EXPECT_EQ(game.lives(), "2");
    EXPECT_TRUE(game.object("Lives").get<Animator>()->getBool("Health"));
    game.runner().step(6);
    EXPECT_TRUE(game.object("Lives").get<Animator>()->getBool("Health"));
    game.runner().step(4);
    EXPECT_FALSE(game.object("Lives").get<Animator>()->getBool("Health")) << "down 0.15 s later";
    game.tapEmptyField();
    game.tapEmptyField();
    EXPECT_EQ(game.lives(), "0");
    EXPECT_TRUE(game.gameOverShown());
    EXPECT_EQ(Time::timeScale(), 0);
}

// Two tiles reach the miss zone in the same step with one life left: the count goes to -1 and the
// run ends, but the label shows 0.
TEST_F(ScoreManagerTest, TheLivesLabelNeverShowsLessThanZero) {
    SongGame game;
    game.runner().step(30);
    game.tapEmptyField();
    game.tapEmptyField();
    ASSERT_EQ(ScoreManager::comboScore, 1);
    const Rect zone = game.object("Miss Zone").get<BoxCollider>()->worldRect();
    int placed = 0;
    for (GameObject* t : game.shortTiles()) {
        if (placed == 2) break;
        if (t->activeSelf()) continue;
        // Two free tiles put back in play just above the zone, in two columns.
        t->get<BoxCollider>()->setEnabled(true);
        t->setActive(true);
        t->transform.setPosition({t->transform.position().x, zone.y + zone.h + 1.25f});
        ++placed;
    }
    ASSERT_EQ(placed, 2);
    for (int i = 0; i < 30 && ScoreManager::comboScore == 1; ++i) game.runner().step();
    EXPECT_EQ(ScoreManager::comboScore, -1) << "every miss counts";
    EXPECT_TRUE(game.gameOverShown());
    EXPECT_EQ(game.lives(), "0");
}

// Each hit is judged on the run score that the earlier hits left in the score label. The case's
// score is put in the store just before the hit before it, so that hit leaves it in the label.
struct WindowCase {
    int score;
    int level;  // bonusValueNumber after a hit at this score
    int back;   // index of the background tint, -1 for the untinted picture
};

TEST_F(ScoreManagerTest, ScoreWindowsSetTheLevelAndTintAndTheGapsChangeNothing) {
    const std::vector<WindowCase> cases = {
        {0, 0, -1},   {500, 0, -1}, {501, 1, 0},  {750, 1, 0},   {999, 1, 0},   {1000, 1, 0},  {1001, 3, 1},
        {1499, 3, 1}, {1500, 3, 1}, {1501, 5, 2}, {1999, 5, 2},  {2000, 5, 2},  {2001, 9, 3},  {2499, 9, 3},
        {2500, 9, 3}, {2750, 9, 3}, {3000, 9, 3}, {3001, 15, 4}, {3499, 15, 4}, {3500, 15, 4}, {12000, 15, 4},
    };
    SongGame game;
    ScoreManager& sm = game.scoreManager();
    const Color untinted = sm.mainBackground->color;
    constexpr int kPointsPerHit = 2;
    for (std::size_t i = 0; i <= cases.size(); ++i) {
        if (i < cases.size()) game.prefs().setInt(keys::Skor, cases[i].score - kPointsPerHit);
        game.hitOneTile();
        if (i == 0) continue;
        const WindowCase& c = cases[i - 1];
        SCOPED_TRACE("run score " + std::to_string(c.score));
        EXPECT_EQ(sm.bonusValueNumber, c.level);
        EXPECT_EQ(sm.mainBackground->color, c.back < 0 ? untinted : sm.backs[std::size_t(c.back)]);
    }
    EXPECT_EQ(ScoreManager::comboScore, 3);
}

TEST_F(ScoreManagerTest, TheStarBarFillsPerHitAndTheCoolPictureShowsAtEvery500th) {
    SongGame game;
    ScoreManager& sm = game.scoreManager();
    GameObject& cool = game.object("Cool");
    game.hitTiles(1);
    EXPECT_FLOAT_EQ(sm.starSlider->fillAmount, 0.0004f);
    game.hitTiles(498);
    EXPECT_FALSE(cool.activeSelf());
    EXPECT_NEAR(sm.starSlider->fillAmount, 499 * 0.0004f, 1e-5f);
    game.hitTiles(1);
    EXPECT_EQ(sm.starSliderValue, 500);
    EXPECT_NEAR(sm.starSlider->fillAmount, 0.2f, 1e-5f);
    EXPECT_TRUE(cool.activeSelf()) << "the 500th hit";
    game.playFor(1.9);
    EXPECT_TRUE(cool.activeSelf());
    game.playFor(0.2);
    EXPECT_FALSE(cool.activeSelf()) << "shown for 2 s";
    EXPECT_EQ(ScoreManager::comboScore, 3) << "no tile slipped past meanwhile";
}

TEST_F(ScoreManagerTest, EveryHitSoundSwellsFromAHundredthToFullVolume) {
    SongGame game;
    ScoreManager& sm = game.scoreManager();
    AudioSource& hit = *sm.hitSFX;
    game.hitOneTile();
    EXPECT_TRUE(hit.isPlaying());
    EXPECT_FLOAT_EQ(hit.volume(), 0.01f) << "the first step runs with the hit";
    EXPECT_TRUE(sm.delay);
    game.runner().step(21);
    EXPECT_FLOAT_EQ(hit.volume(), 0.22f);
    game.runner().step();
    EXPECT_NEAR(hit.volume(), 0.23f, 1e-6f);
    EXPECT_TRUE(sm.delay);
    game.runner().step();
    EXPECT_FALSE(sm.delay) << "the 23rd wait ends the swell";
    game.runner().step(10);
    EXPECT_NEAR(hit.volume(), 0.23f, 1e-6f);
}

TEST_F(ScoreManagerTest, ASecondHitRestartsTheSwellAndBothFadeInsEndTogether) {
    SongGame game;
    ScoreManager& sm = game.scoreManager();
    AudioSource& hit = *sm.hitSFX;
    game.hitOneTile();
    game.runner().step(5);
    GameObject* second = nullptr;
    while (!(second = game.tileInReach()) && sm.delay) game.runner().step();
    ASSERT_TRUE(sm.delay) << "a second tile came in time";
    ASSERT_GT(hit.volume(), 0.05f);
    game.hitOneTile();
    // The new fade-in restarts at 0.01; the older one adds its own step in the same frame.
    EXPECT_FLOAT_EQ(hit.volume(), 0.02f);
    int frames = 0;
    while (sm.delay && frames < 60) game.runner().step(), ++frames;
    EXPECT_LE(frames, 12);
    const float settled = hit.volume();
    EXPECT_GE(settled, 0.23f);
    game.runner().step(10);
    EXPECT_FLOAT_EQ(hit.volume(), settled) << "no fade-in goes on";
}

TEST_F(ScoreManagerTest, HitsVibrateUntilTheSettingsSwitchTurnsItOff) {
    Device::setCanVibrate(true);  // a phone: the settings show the switch
    SongGame game;
    setCountIn(game.prefs(), false);
    const int before = Device::vibrations();
    game.hitOneTile();
    EXPECT_EQ(Device::vibrations(), before + 1);

    game.tap("Pause Button");
    game.tap("Settings");
    game.tap("Vibration Switch");
    EXPECT_FALSE(ScoreManager::isActiveVibrate);
    EXPECT_FALSE(game.object("Vibration Switch").get<ui::Toggle>()->isOn());
    game.tap("Settings Done");
    game.tap("Resume");
    ASSERT_EQ(Time::timeScale(), 1);
    const int score = game.runScore();
    game.hitOneTile();
    EXPECT_EQ(Device::vibrations(), before + 1);
    EXPECT_EQ(game.runScore(), score + 2) << "everything else as before";
}

TEST_F(ScoreManagerTest, HitsPlayTheSongsOwnSoundOrOneFromTheChosenList) {
    {
        SongGame game;
        game.hitOneTile();
        EXPECT_EQ(game.scoreManager().hitSFX->clip, content::defaultHitSound(0));
    }
    const std::vector<ClipPtr> chosen = {content::hitSound(1), content::hitSound(2)};
    ScoreManager::hitClipsList = chosen;
    SongGame game;
    bool heard[2] = {false, false};
    for (int i = 0; i < 12; ++i) {
        game.hitOneTile();
        const ClipPtr& clip = game.scoreManager().hitSFX->clip;
        ASSERT_TRUE(clip == chosen[0] || clip == chosen[1]);
        heard[clip == chosen[0] ? 0 : 1] = true;
    }
    EXPECT_TRUE(heard[0] && heard[1]) << "drawn at random from the list";
}

}  // namespace
}  // namespace tf::test
