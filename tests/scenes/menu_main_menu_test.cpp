// The main menu: the first-launch tutorial and first-run values, the two menu buttons, the
// balance button and the loading screen.
#include "build_options.h"
#include "melody/on_click_create_note.h"
#include "progress/keys.h"
#include "progress/scene_controller.h"
#include "scenes/shared/scenes.h"
#include "songgame/ready_music_game_controller.h"
#include "support/menu_test_support.h"

namespace tf::test {
namespace {

// Runs the main menu through its buttons and checks the stored keys, the class-wide flags and what
// is on screen. Tests about later launches keep one store file across relaunch(), so whatever the
// second launch knows came from that file. The others launch without naming a file and look at a
// single visit. The tutorial covers a first launch, so tests close it before tapping a menu button
// or store its key as already set.
class MainMenuTest : public MenuTest {
protected:
    std::filesystem::path storeFile() { return std::filesystem::path(::testing::TempDir()) / storeName_; }
    void TearDown() override {
        std::error_code ec;
        // SQLite can keep -wal and -shm files beside the database, so they go with it. The
        // error_code overload keeps a failed removal from throwing.
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(storeFile().string() + suffix, ec);
    }
    // A new launch of the game on the same store: class-wide values start over.
    void relaunch() {
        // Static flags outlive a launch within one test process, so a value raised by the previous
        // launch could otherwise pass for one raised by this one.
        resetClassWide();
        launch(kMainMenuScene, storeFile());
    }

private:
    // Named after the running test, so tests in this fixture do not share a store.
    std::string storeName_ = "menu-main-" +
                             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                             ".sqlite";
};

TEST_F(MainMenuTest, FirstLaunchShowsTheTutorialAndRaisesBothFirstRunValues) {
    launch(kMainMenuScene, storeFile());
    EXPECT_TRUE(shown("Tutorial Main"));
    EXPECT_TRUE(SceneController::firstStart);
    EXPECT_TRUE(SceneController::firstGame1Start);

    tap("Tutorial Main/Close");
    EXPECT_FALSE(shown("Tutorial Main"));
    EXPECT_EQ(store().getInt(keys::TSplash), 1);

    relaunch();
    EXPECT_FALSE(shown("Tutorial Main")) << "a closed tutorial stays closed";
}

// Entering either menu once marks both visits, so later launches raise neither value.
TEST_F(MainMenuTest, AfterEitherMenuWasEnteredLaterLaunchesRaiseNoFirstRunValue) {
    struct Case {
        const char* button;
        int scene;
    };
    for (const Case c : {Case{"Songs Button", kSongMenuScene}, Case{"Melody Button", kMelodyMenuScene}}) {
        SCOPED_TRACE(c.button);
        // Deletes the previous button's store so that each case begins as a first launch, with a
        // tutorial to close.
        TearDown();
        relaunch();
        tap("Tutorial Main/Close");
        tap(c.button);
        settle();
        EXPECT_EQ(sceneIndex(), c.scene);
        EXPECT_EQ(store().getInt(keys::oyun1menu), 1);
        EXPECT_EQ(store().getInt(keys::oyun2menu), 1);

        // The store is kept this time: the visit keys just written must keep both flags down.
        relaunch();
        EXPECT_FALSE(SceneController::firstStart);
        EXPECT_FALSE(SceneController::firstGame1Start);
    }
}

TEST_F(MainMenuTest, TheMelodyButtonSetsTheMelodyModeFlags) {
    launch(kMainMenuScene);
    ReadyMusicGameController::isReadyGame = true;  // as a song game left it
    tap("Tutorial Main/Close");
    tap("Melody Button");
    EXPECT_TRUE(OnClickCreateNote::isLoseGameScene);
    EXPECT_FALSE(ReadyMusicGameController::isReadyGame);
}

TEST_F(MainMenuTest, TheBalanceButtonIsThereOnlyInADeveloperBuild) {
    launch(kMainMenuScene);
    // Compares presence with the build flag, so the one line covers both kinds of build.
    EXPECT_EQ(findNamed(runner().engine().scene(), "Balance Button") != nullptr, kDeveloperTools);
    tap("Tutorial Main/Close");
    EXPECT_TRUE(shown("Settings Button")) << "the corner keeps its settings button either way";
}

TEST_F(MainMenuTest, TheBalanceButtonReplacesBothBalancesAndRedrawsNothing) {
    if (!kDeveloperTools) GTEST_SKIP() << "a player's build has no balance button";
    launch(kMainMenuScene);
    // Set after the launch, so the labels have already been drawn. A button that added would give
    // 9,999,750 gold from -250 on the first press, and the second press would show it again.
    store().setInt(keys::EnYuksekSkor, -250);
    store().setInt(keys::diaSkor, 77);
    tap("Tutorial Main/Close");
    for (int press = 0; press < 2; ++press) {
        tap("Balance Button");
        EXPECT_EQ(store().getInt(keys::diaSkor), 10000);
        EXPECT_EQ(store().getInt(keys::EnYuksekSkor), 10000000);
    }
    EXPECT_EQ(object("Gold").get<ui::Text>()->text, "0")
        << "the labels show the balances the menu opened with";
    // A tester's tool, not a shop: it says what it did, and offers nothing for sale.
    EXPECT_TRUE(shown("Toast"));
    EXPECT_EQ(object("Toast/Text").get<ui::Text>()->text,
              "Test balances: 10,000,000 gold and 10,000 diamonds");
}

// Every scene button goes through the loading screen, which thaws a frozen game first.
TEST_F(MainMenuTest, LeavingAFrozenSceneResumesTimeAndShowsTheLoadingScreen) {
    struct Case {
        int from;
        const char* button;
        int to;
    };
    for (const Case c : {Case{kMainMenuScene, "Songs Button", kSongMenuScene},
                         Case{kMainMenuScene, "Melody Button", kMelodyMenuScene},
                         Case{kSongMenuScene, "Home Button", kMainMenuScene}}) {
        SCOPED_TRACE(c.button);
        resetClassWide();
        // With TSplash at 1 the main menu opens without its tutorial, so the button can be tapped
        // straight away.
        launch(c.from, {}, [](Prefs& p) {
            p.setInt(keys::TSplash, 1);
            p.setInt(keys::T4, 1);
        });
        runner().engine().setTimeScale(0);
        tap(c.button);
        // Read before settle(): time must run again while the loading screen is up, not only once
        // the next scene has opened.
        EXPECT_EQ(runner().engine().timeScale(), 1.f);
        EXPECT_TRUE(shown("Loading Screen"));
        settle();
        EXPECT_EQ(sceneIndex(), c.to);
    }
}

}  // namespace
}  // namespace tf::test
