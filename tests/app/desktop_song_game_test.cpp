// The song game on a desktop: the column keys play the columns through the pointer path, the game
// pauses itself when the window is left, RESUME counts in before time runs, and Esc goes back one
// step as the on-screen control for that step would.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/input/keyboard.h"
#include "songgame/song_manager.h"
#include "support/desktop_test_support.h"
#include "support/songgame_test_support.h"
#include "tiles/tile_controller.h"

namespace tf::test {
namespace {

using DesktopSongGame = SongGameTest;

// Reads through the singleton, so it needs a live `SongGame`; the same holds for `hits()`.
AudioSource& song() { return *SongManager::Instance->audioSource; }
int hits() { return ScoreManager::Instance->starSliderValue; }
// Asks for active in the hierarchy, so a panel under a switched-off parent counts as hidden.
bool shown(SongGame& game, const char* name) { return game.object(name).activeInHierarchy(); }

// The lowest tile of `tile`'s column that can still be hit, short and long tiles alike.
bool lowestInItsColumn(SongGame& game, GameObject* tile) {
    // Columns are compared by x with a tolerance of 0.1, heights by the collider's rectangle,
    // which measures short and long tiles alike. Tiles that are inactive or have their collider
    // off are passed over, as they can no longer be hit. A tile at exactly the same height does
    // not count as lower.
    const float x = tile->transform.position().x;
    const float y = tile->get<BoxCollider>()->worldRect().y;
    std::vector<GameObject*> all = game.shortTiles();
    for (GameObject* t : game.longTiles()) all.push_back(t);
    for (GameObject* t : all) {
        if (t == tile || !t->activeInHierarchy() || !t->get<BoxCollider>()->enabled()) continue;
        if (std::abs(t->transform.position().x - x) < 0.1f && t->get<BoxCollider>()->worldRect().y < y)
            return false;
    }
    return true;
}

// Steps until a tile of the kind asked for is in reach and the lowest of its column.
GameObject* waitForKeyTarget(SongGame& game, bool shortOnes, bool longOnes) {
    // Gives up after 1200 steps of 1/60 s, 20 s of play. `ADD_FAILURE` records the failure but
    // does not stop the test, so callers must check for null before using the tile.
    for (int i = 0; i < 1200; ++i) {
        GameObject* t = game.tileInReach(shortOnes, longOnes);
        // The key plays the lowest tile of a column, so a tile with another one beneath it would
        // be the wrong target even when it is in reach.
        if (t && lowestInItsColumn(game, t) && t->get<BoxCollider>()->worldRect().y < 1.5f) return t;
        game.playFor(1.0 / 60);
    }
    ADD_FAILURE() << "no tile came within reach";
    return nullptr;
}

TEST_F(DesktopSongGame, AColumnKeyHitsTheLowestShortTileOfItsColumn) {
    SongGame game;
    GameObject* tile = waitForKeyTarget(game, true, false);
    ASSERT_NE(tile, nullptr);
    const int before = hits();
    game.runner().keyDown(keyOfColumnAt(tile->transform.position().x));
    game.runner().step();
    EXPECT_EQ(hits(), before + 1);
    EXPECT_FALSE(tile->get<BoxCollider>()->enabled()) << "hit: its collider is off";
    // `comboScore` holds the lives left; a run starts with 3, so this says that the hit cost none.
    EXPECT_EQ(ScoreManager::comboScore, 3);
    game.runner().keyUp(keyOfColumnAt(tile->transform.position().x));
    // 70 steps are a little over a second, time for the fade to end.
    game.runner().step(70);
    EXPECT_FALSE(tile->activeSelf()) << "faded and switched off after the finger left it";
}

TEST_F(DesktopSongGame, AHeldColumnKeyHoldsALongTileAndLettingGoPaysTheBonus) {
    SongGame game;
    GameObject* tile = waitForKeyTarget(game, false, true);
    ASSERT_NE(tile, nullptr);
    const std::string key = keyOfColumnAt(tile->transform.position().x);
    auto& controller = *tile->get<TileController>();
    const int before = hits();
    game.runner().keyDown(key);
    game.runner().step();
    EXPECT_EQ(hits(), before + 1);
    EXPECT_TRUE(controller.isChildMove) << "held";
    game.runner().step(30);
    EXPECT_TRUE(controller.isChildMove) << "still held while the key is";
    // Taken just before the key is let go, so that the difference afterwards is the bonus alone.
    const int scoreHeld = game.runScore();
    EXPECT_GT(controller.bonusValue, 10) << "the fill climbed";
    game.runner().keyUp(key);
    game.runner().step();
    EXPECT_FALSE(controller.isChildMove) << "lifted with the key";
    // One point for every ten of the fill, rounded up: a `bonusValue` of 20 pays 2, and 21 pays 3.
    EXPECT_EQ(game.runScore(), scoreHeld + (controller.bonusValue + 9) / 10) << "the hold's bonus is paid";
    EXPECT_EQ(ScoreManager::comboScore, 3);
}

// Keys at the start of a run, when every column is still empty: a key that lands on the field
// costs a life as a tap beside the tiles does.
TEST_F(DesktopSongGame, KeysOnEmptyColumnsAreTouchesOnTheField) {
    struct Case {
        const char* what;
        std::array<std::string, 4> binding;
        std::vector<KeyEvent> events;
        int livesLost;
    };
    // Each event is name, down, repeat. What counts is the number of new presses: a repeat, or a
    // second down without an up between, adds no touch, while down, up, down makes two.
    const std::vector<Case> cases = {
        {"one key", {"D", "F", "J", "K"}, {{"D", true, false}}, 1},
        {"two keys at once are two fingers",
         {"D", "F", "J", "K"},
         {{"D", true, false}, {"K", true, false}},
         2},
        {"a held key repeating",
         {"D", "F", "J", "K"},
         {{"F", true, false}, {"F", true, true}, {"F", true, true}},
         1},
        {"the same key again while held", {"D", "F", "J", "K"}, {{"J", true, false}, {"J", true, false}}, 1},
        {"down, up, down",
         {"D", "F", "J", "K"},
         {{"J", true, false}, {"J", false, false}, {"J", true, false}},
         2},
        {"a key bound to nothing", {"D", "F", "J", "K"}, {{"Q", true, false}}, 0},
        {"the old key after rebinding", {"A", "S", "K", "L"}, {{"D", true, false}}, 0},
        {"the new key after rebinding", {"A", "S", "K", "L"}, {{"A", true, false}}, 1},
        {"names in another case", {"D", "F", "J", "K"}, {{"d", true, false}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SongGame::chooseLikeTheSongMenu();
        SongGame game;
        // Bound after the game has been built, so the rebinding rows also show that a running game
        // takes up new keys.
        bindColumnKeys(game.prefs(), c.binding);
        for (const KeyEvent& e : c.events) {
            if (e.down)
                game.runner().keyDown(e.name, e.repeat);
            else
                game.runner().keyUp(e.name);
            // One step for each event, so that every press and release is handled in a frame of
            // its own. Keys without an up stay held, which is how D and K become two fingers at
            // once.
            game.runner().step();
        }
        // Lives start at 3, so two touches on the empty field leave `comboScore` at 1 and give 2
        // here.
        EXPECT_EQ(3 - ScoreManager::comboScore, c.livesLost);
    }
}

TEST_F(DesktopSongGame, AFrozenGameTakesNoKeys) {
    SongGame game;
    game.tap("Pause Button");
    // In a running game this press on an empty column would cost a life. The release is stepped
    // too, so that a button of the pause panel under the key would have had its whole tap.
    game.runner().keyDown("D");
    game.runner().step();
    game.runner().keyUp("D");
    game.runner().step();
    EXPECT_EQ(ScoreManager::comboScore, 3);
    EXPECT_TRUE(shown(game, "Pause Panel")) << "nothing under the key was pressed";
}

// What the window going away does, by what the game is doing at the time.
TEST_F(DesktopSongGame, LeavingTheWindowPausesARunningGameOnly) {
    enum class State { Playing, Paused, Tutorial, GameOver, CountingIn };
    struct Case {
        const char* what;
        State state;
        bool minimise;
        bool pausePanelAfter;
    };
    // Only play and the count-in are turned into a pause. The tutorial and game over already hold
    // the game frozen under their own panels, so no pause panel may join them.
    const std::vector<Case> cases = {
        {"playing, focus lost", State::Playing, false, true},
        {"playing, minimised", State::Playing, true, true},
        {"counting in", State::CountingIn, false, true},
        {"already paused", State::Paused, false, true},
        {"in the tutorial", State::Tutorial, false, false},
        {"game over", State::GameOver, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SongGame::chooseLikeTheSongMenu();
        SongGame game({.tutorialSeen = c.state != State::Tutorial});
        game.runner().stepSeconds(1);
        if (c.state == State::Paused) game.tap("Pause Button");
        if (c.state == State::GameOver) game.loseAllLives();
        if (c.state == State::CountingIn) {
            game.tap("Pause Button");
            game.tap("Resume");
            ASSERT_TRUE(shown(game, "Count In"));
        }
        // Read after the state is set up, because losing all lives in the game over row changes
        // it.
        const int lives = ScoreManager::comboScore;
        if (c.minimise)
            game.runner().minimise();
        else
            game.runner().loseFocus();
        game.runner().step();
        const double t = Time::time();
        EXPECT_EQ(shown(game, "Pause Panel"), c.pausePanelAfter);
        EXPECT_EQ(Time::timeScale(), 0) << "frozen either way";
        EXPECT_FALSE(song().isPlaying());
        EXPECT_FALSE(shown(game, "Count In"));
        // 4 s is longer than the 2.4 s count-in, so a count left running behind the panel would
        // have started the clock by now. The clock must not move at all, hence the exact
        // comparison.
        game.runner().stepSeconds(4);
        EXPECT_EQ(Time::time(), t) << "the game clock stopped";
        EXPECT_EQ(ScoreManager::comboScore, lives);
        if (c.state == State::Tutorial) {
            EXPECT_TRUE(shown(game, "Controls Tutorial"));
        }
        if (c.state == State::GameOver) {
            EXPECT_TRUE(shown(game, "Game Over Panel"));
        }
    }
}

// Pauses with a tile close to the bottom, as the player who pauses in a hurry does.
GameObject* pauseWithATileLow(SongGame& game) {
    // Looks for a short tile not yet hit whose collider has come below -4.6, for at most 1800
    // steps, 30 s. Returns it with the game already paused, or null after a recorded failure,
    // which the caller must check.
    for (int i = 0; i < 1800; ++i) {
        for (GameObject* t : game.shortTiles())
            if (t->activeInHierarchy() && t->get<BoxCollider>()->enabled() &&
                t->get<BoxCollider>()->worldRect().y < -4.6f) {
                game.tap("Pause Button");
                return t;
            }
        game.runner().step();
    }
    ADD_FAILURE() << "no tile came low";
    return nullptr;
}

TEST_F(DesktopSongGame, ResumeCountsInWithTimeFrozenThenPlays) {
    SongGame game;
    GameObject* low = pauseWithATileLow(game);
    ASSERT_NE(low, nullptr);
    // A copy of the place at the pause, compared twice below: equal while the count runs, higher
    // than the tile once play goes on.
    const Vec2 at = low->transform.position();
    game.tap("Resume");
    EXPECT_FALSE(shown(game, "Pause Panel"));
    EXPECT_TRUE(shown(game, "Count In"));
    EXPECT_EQ(game.label("Number").text, "3");
    // Nearly the whole count: 3 beats of 0.8 s, the tap's own frame already gone.
    for (int frame = 0; frame < 140; ++frame) {
        game.runner().step();
        // At 60 steps a second, this is about 1.0 s into the count, inside the second beat (0.8 to
        // 1.6 s). Frame 110 is at about 1.9 s, inside the third.
        if (frame == 60) {
            EXPECT_EQ(game.label("Number").text, "2");
        }
        if (frame == 110) {
            EXPECT_EQ(game.label("Number").text, "1");
        }
    }
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_FALSE(song().isPlaying()) << "the song waits with the tiles";
    EXPECT_EQ(low->transform.position().y, at.y) << "no tile moved";
    EXPECT_EQ(ScoreManager::comboScore, 3) << "no life lost";
    // 140 steps and the tap's own frame make 2.35 s, just short of the end; five more pass 2.4 s.
    game.runner().step(5);
    EXPECT_FALSE(shown(game, "Count In")) << "2.4 s after RESUME";
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(song().isPlaying());
    game.runner().step();
    EXPECT_LT(low->transform.position().y, at.y) << "play runs on";
}

TEST_F(DesktopSongGame, WithTheCountInOffResumeRunsAtOnce) {
    SongGame game;
    setCountIn(game.prefs(), false);
    GameObject* low = pauseWithATileLow(game);
    ASSERT_NE(low, nullptr);
    const float y = low->transform.position().y;
    game.tap("Resume");
    EXPECT_FALSE(shown(game, "Count In"));
    // Checked with no step after the tap: with the setting off, time and song are running as soon
    // as RESUME has been handled.
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(song().isPlaying());
    game.runner().step();
    EXPECT_LT(low->transform.position().y, y) << "the very next frame moves on";
}

TEST_F(DesktopSongGame, PausingDuringTheCountInStopsItAndKeepsTheSongPaused) {
    SongGame game;
    game.runner().stepSeconds(1);
    game.tap("Pause Button");
    game.tap("Resume");
    // 20 steps are a third of a second, so the count is still on its first beat when the pause
    // comes.
    game.runner().step(20);
    game.tap("Pause Button");
    EXPECT_TRUE(shown(game, "Pause Panel"));
    EXPECT_FALSE(shown(game, "Count In"));
    EXPECT_FALSE(song().isPlaying());
    // Longer than a whole count, so one that was only hidden would have run out and set the time
    // scale to 1.
    game.runner().stepSeconds(3);
    EXPECT_EQ(Time::timeScale(), 0) << "the stopped count-in does not start time";
}

// Esc in each state of the song game, as the on-screen control of that step.
TEST_F(DesktopSongGame, EscapeGoesBackOneStep) {
    enum class State { Playing, Paused, Tutorial, GameOver, WarningOverGameOver };
    struct Case {
        const char* what;
        State state;
        bool countIn;
        const char* shownAfter;  // "" for none of the panels
        float timeScaleAfter;
    };
    // The count-in belongs to leaving a pause: closing the tutorial starts time at once although
    // the setting is on. Esc over the warning closes the warning alone and leaves the game over
    // panel beneath it.
    const std::vector<Case> cases = {
        {"playing: pause", State::Playing, true, "Pause Panel", 0},
        {"paused: resume, counting in", State::Paused, true, "Count In", 0},
        {"paused: resume at once", State::Paused, false, "", 1},
        {"tutorial: got it", State::Tutorial, true, "", 1},
        {"game over: nothing", State::GameOver, true, "Game Over Panel", 0},
        {"warning over game over: close it", State::WarningOverGameOver, true, "Game Over Panel", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SongGame::chooseLikeTheSongMenu();
        // No gold, so that the continue button raises the warning in the last row.
        SongGame game({.gold = 0, .tutorialSeen = c.state != State::Tutorial});
        setCountIn(game.prefs(), c.countIn);
        game.runner().stepSeconds(0.5);
        if (c.state == State::Paused) game.tap("Pause Button");
        if (c.state == State::GameOver || c.state == State::WarningOverGameOver) game.loseAllLives();
        if (c.state == State::WarningOverGameOver) {
            game.tap("Continue Gold");  // 0 gold: the warning
            ASSERT_TRUE(shown(game, "Warning Panel"));
        }
        pressEscape(game.runner());
        // Looks at all five panels, so a second one left open fails too. An empty `shownAfter`
        // equals none of the names and requires every panel to be hidden.
        for (const char* panel :
             {"Pause Panel", "Count In", "Controls Tutorial", "Game Over Panel", "Warning Panel"})
            EXPECT_EQ(shown(game, panel), std::string(panel) == c.shownAfter) << panel;
        EXPECT_EQ(Time::timeScale(), c.timeScaleAfter);
    }
}

TEST_F(DesktopSongGame, EscapeTwiceAndTheGameCountsInAgain) {
    SongGame game;
    pressEscape(game.runner());
    EXPECT_TRUE(shown(game, "Pause Panel"));
    pressEscape(game.runner());
    EXPECT_TRUE(shown(game, "Count In"));
    // Outlasts the 2.4 s count by a tenth of a second, after which clock and song must both be
    // running.
    game.runner().stepSeconds(2.5);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(song().isPlaying());
}

}  // namespace
}  // namespace tf::test
