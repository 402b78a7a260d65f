// Esc in the menus and the melody games goes back one step, as the on-screen control for that step
// would; the main menu asks before the game closes. The melody games also take the column keys and
// pause when the window is left.
#include <gtest/gtest.h>

#include "melody/move_control.h"
#include "melody/on_click_create_note.h"
#include "platform/audio/audio.h"
#include "progress/keys.h"
#include "songgame/ready_music_game_controller.h"
#include "support/desktop_test_support.h"
#include "support/melody_test_support.h"

namespace tf::test {
namespace {

// Adds to the melody fixture a way into the main menu and an Esc press that settles before the
// next check, so each test can read panels and scene straight after a press.
class DesktopMenus : public MelodyTest {
protected:
    // The flag is written in the launch callback. Left out, the scene opens with the welcome
    // tutorial up, and the first Esc goes to that panel, not to the quit question.
    void openMainMenu(bool tutorialSeen = true) {
        launch(kMainMenuScene, {}, [&](Prefs& p) {
            if (tutorialSeen) p.setInt(keys::TSplash, 1);
        });
    }
    void escape() {
        pressEscape(runner());
        settle();
    }
};

TEST_F(DesktopMenus, EscapeInTheMainMenuClosesTheTopPanelOrAsksBeforeQuitting) {
    // `closedAfter` names a panel that must be up before the presses and gone after them; an empty
    // string skips both checks.
    struct Case {
        const char* what;
        bool tutorialSeen;
        const char* open;  // tapped first; "" for nothing
        int escapes;
        bool quitPanelAfter;
        const char* closedAfter;
    };
    // The second row presses Esc twice: the first press raises the question and the second takes
    // it down, so `quitPanelAfter` is false.
    const std::vector<Case> cases = {
        {"nothing up: the question", true, "", 1, true, ""},
        {"the question up: cancel", true, "", 2, false, ""},
        {"the welcome tutorial: closed", false, "", 1, false, "Tutorial Main"},
        {"the leaderboard: closed", true, "Leaderboard Button", 1, false, "Leaderboard Panel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetClassWide();
        openMainMenu(c.tutorialSeen);
        if (*c.open) tap(c.open);
        if (*c.closedAfter) {
            // Without this, the check after the presses would also pass for a panel that never
            // opened.
            ASSERT_TRUE(shown(c.closedAfter));
        }
        for (int i = 0; i < c.escapes; ++i) escape();
        EXPECT_EQ(shown("Quit Panel"), c.quitPanelAfter);
        if (*c.closedAfter) {
            EXPECT_FALSE(shown(c.closedAfter));
        }
        // Holds for every row: Esc may raise the question, but by itself it neither changes the
        // scene nor requests the quit.
        EXPECT_EQ(sceneIndex(), kMainMenuScene);
        EXPECT_FALSE(runner().engine().quitRequested());
    }
}

// The first-run welcome and the song game's HOW TO PLAY tell a desktop player about the column
// keys, as they are bound when the panel shows.
TEST_F(DesktopMenus, TheTutorialsNameTheColumnKeysAsBound) {
    // Bindings are key names, not characters, so the third column must read "Semicolon" in the
    // panel's line.
    const std::array<std::string, 4> rebound{"A", "S", "Semicolon", "L"};
    const struct {
        const char* name;
        bool bound;
        int scene;
        const char* panel;
        const char* line;
    } cases[] = {
        {"welcome", false, kMainMenuScene, "Tutorial Main", "Or play the columns with D F J K."},
        {"welcome, rebound", true, kMainMenuScene, "Tutorial Main",
         "Or play the columns with A S Semicolon L."},
        {"how to play", false, kSongGameScene, "Controls Tutorial",
         "Tap every tile, or press its column's key: D F J K"},
        {"how to play, rebound", true, kSongGameScene, "Controls Tutorial",
         "Tap every tile, or press its column's key: A S Semicolon L"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetClassWide();
        // Unbound rows write nothing and so expect the default D F J K.
        launch(c.scene, {}, [&](Prefs& p) {
            if (c.bound) bindColumnKeys(p, rebound);
        });
        ASSERT_TRUE(shown(c.panel)) << "a first run shows it";
        // Takes text only from objects active in the hierarchy, so a line in a hidden panel does
        // not count. The match is on the whole string, not a part of it.
        std::vector<std::string> texts;
        scene().forEach([&](GameObject& o) {
            if (auto* t = o.get<ui::Text>(); t && o.activeInHierarchy()) texts.push_back(t->text);
        });
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.line), texts.end()) << c.line;
    }
}

TEST_F(DesktopMenus, QuitInTheQuestionClosesTheGameAndCancelDoesNot) {
    openMainMenu();
    escape();
    tap("Quit Panel/Cancel");
    EXPECT_FALSE(shown("Quit Panel"));
    EXPECT_FALSE(runner().engine().quitRequested());
    // Cancel has closed the question, so it takes a new Esc to raise it; this also shows that a
    // cancelled question can come back.
    escape();
    tap("Quit Panel/Quit");
    EXPECT_TRUE(runner().engine().quitRequested());
}

TEST_F(DesktopMenus, EscapeInTheSongMenuStepsBackTowardsTheMainMenu) {
    // With these three flags set the beat tutorial still comes up over the sound panel, which
    // gives the test two layers to close.
    launch(kSongMenuScene, {}, [](Prefs& p) {
        for (const char* key : {keys::T4, keys::T5, keys::TSplash}) p.setInt(key, 1);
    });
    tap("Sounds Button");
    ASSERT_TRUE(shown("Hit Sound Panel"));
    ASSERT_TRUE(shown("BeatTutorial"));
    escape();
    EXPECT_FALSE(shown("BeatTutorial")) << "the tutorial over the panel first";
    EXPECT_TRUE(shown("Hit Sound Panel"));
    escape();
    EXPECT_FALSE(shown("Hit Sound Panel"));
    tap("Song Row 0");
    ASSERT_TRUE(shown("Music Button Panel"));
    escape();
    EXPECT_FALSE(shown("Music Button Panel")) << "back to the song list";
    // The panel closed without leaving the scene; only the next press, with nothing left open,
    // goes to the main menu.
    EXPECT_EQ(sceneIndex(), kSongMenuScene);
    escape();
    EXPECT_EQ(sceneIndex(), kMainMenuScene) << "the home button's way";
}

// The songbook opens over the note panel, so three presses are needed: songbook, note panel, then
// the scene itself.
TEST_F(DesktopMenus, EscapeInTheMelodyMakerStepsBackTowardsTheMainMenu) {
    openMenu();
    tap("Instrument 0");
    ASSERT_TRUE(shown("Note Panel"));
    tap("Songbook Button");
    ASSERT_TRUE(shown("Songbook Panel"));
    escape();
    EXPECT_FALSE(shown("Songbook Panel"));
    EXPECT_TRUE(shown("Note Panel"));
    escape();
    EXPECT_FALSE(shown("Note Panel")) << "back to the instruments";
    EXPECT_EQ(sceneIndex(), kMelodyMenuScene);
    escape();
    EXPECT_EQ(sceneIndex(), kMainMenuScene);
}

TEST_F(DesktopMenus, EscapeInAMelodyGamePausesResumesAndClosesTheMelodyList) {
    // A static, set before the game opens so that the notes fall at a known speed.
    MoveControl::speed = 2;
    openGame(kFreeMelodyScene, {1, 5, 12});
    escape();
    EXPECT_TRUE(shown("Pause Panel"));
    EXPECT_EQ(Time::timeScale(), 0);
    escape();
    EXPECT_FALSE(shown("Pause Panel"));
    EXPECT_TRUE(shown("Count In")) << "RESUME counts in here too";
    // The count runs while the time scale is 0, so these are not seconds of the game clock. 2.5 s
    // just outlasts three beats of 0.8 s, which end at 2.4 s.
    runner().stepSeconds(2.5);
    EXPECT_EQ(Time::timeScale(), 1);

    // Closing the melody list goes back to play through the count-in as well, not at once.
    tap("Melody Button");
    ASSERT_TRUE(shown("List Panel"));
    escape();
    EXPECT_FALSE(shown("List Panel"));
    EXPECT_TRUE(shown("Count In"));
}

TEST_F(DesktopMenus, EscapeLeavesTheMelodyGameOverPanelBe) {
    MoveControl::speed = 2;
    OnClickCreateNote::isLoseGameScene = true;
    openGame(kScoredMelodyScene, {1});
    // No key is pressed, so the game is lost by itself. The loop also ends after 900 steps, and
    // the assertion below tells that from a real game over.
    for (int i = 0; i < 900 && !shown("Game Over Panel"); ++i) runner().step();
    ASSERT_TRUE(shown("Game Over Panel"));
    escape();
    // Esc must neither dismiss this panel nor put the pause panel over it, and time stays frozen.
    EXPECT_TRUE(shown("Game Over Panel"));
    EXPECT_FALSE(shown("Pause Panel"));
    EXPECT_EQ(Time::timeScale(), 0);
}

TEST_F(DesktopMenus, AColumnKeyPlaysTheMelodyGamesNoteInItsColumn) {
    MoveControl::speed = 2;
    openGame(kFreeMelodyScene, {1, 5, 12});
    GameObject* tile = nullptr;
    // Waits until the front tile is below 1.5. Finding it takes no further step, so the tile is
    // still at that place when its key is chosen.
    for (int i = 0; i < 600 && !tile; ++i) {
        auto tiles = fallingTiles();
        if (!tiles.empty() && tiles.front()->transform.position().y < 1.5f)
            tile = tiles.front();
        else
            runner().step();
    }
    ASSERT_NE(tile, nullptr);
    // The key comes from the tile's own x, so the test does not depend on which column the note
    // falls in.
    const std::string key = keyOfColumnAt(tile->transform.position().x);
    runner().keyDown(key);
    runner().step();
    EXPECT_FALSE(tile->get<BoxCollider>()->enabled()) << "pressed: its colliders are off";
    EXPECT_TRUE(tile->get<AudioSource>()->isPlaying()) << "its note sounds";
    runner().keyUp(key);
    // Half the clip plus a margin of 0.1 s: a 1 s note gets 0.6 s to return to the pool.
    const double clip = tile->get<AudioSource>()->clip->length();
    runner().stepSeconds(clip / 2 + 0.1);
    EXPECT_FALSE(tile->activeSelf()) << "let go: back to the pool after half its note";
}

TEST_F(DesktopMenus, LeavingTheWindowPausesAMelodyGame) {
    MoveControl::speed = 2;
    openGame(kFreeMelodyScene, {1, 5, 12});
    runner().stepSeconds(1);
    runner().loseFocus();
    // The pause is checked after a step, so the loop has had a frame to act on the lost focus; the
    // same goes for the regained focus below.
    runner().step();
    EXPECT_TRUE(shown("Pause Panel"));
    EXPECT_EQ(Time::timeScale(), 0);
    runner().gainFocus();
    runner().step();
    EXPECT_TRUE(shown("Pause Panel")) << "coming back leaves the choice to the player";
}

}  // namespace
}  // namespace tf::test
