// Pictures of every menu state. They land in a temporary folder, or in the folder named by
// TILEFALL_SCREENSHOT_DIR: the pictures in docs/ are made with
//   TILEFALL_SCREENSHOT_DIR=docs/screenshots build/tilefall_tests --gtest_filter='MenuScreenshots.*'
#include "progress/keys.h"
#include "scenes/shared/scenes.h"
#include "support/menu_test_support.h"
#include "support/screenshot_support.h"

namespace tf::test {
namespace {

class MenuScreenshots : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        withText_ = true;
        dir_ = screenshotDir("menu");
    }
    void shot(const std::string& name) {
        runner().step(2);
        saveScreenshot(runner(), dir_, name, 10000);
    }
    std::filesystem::path dir_;
};

TEST_F(MenuScreenshots, EveryMenuState) {
    launch(kMainMenuScene);
    shot("main-menu-first-launch");
    tap("Tutorial Main/Close");
    shot("main-menu");
    // Balances to buy with, as a tester's balance button would set them.
    store().setInt(keys::EnYuksekSkor, 10000000);
    store().setInt(keys::diaSkor, 10000);
    tap("Songs Button");
    settle();
    ASSERT_EQ(sceneIndex(), kSongMenuScene);
    shot("song-menu-tutorial");
    tap("T4/Close");
    tap("Song Row 0/Speaker");
    shot("song-list");
    tap("Song Row 2/Lock Cover");
    shot("purchase-panel");
    tap("Gold Song Purchase/Cancel");
    tap("Song Row 3");
    shot("warning");
    tap("Warning Panel/Close");
    tap("T5/Close");  // a song choice shows it, refused or not
    tap("Song Row 0");
    tap("Music Button 0");
    shot("music-buttons");
    tap("Back Button");
    tap("Sounds Button");
    tap("BeatTutorial/Bubble/Close");
    tap("Hit Sound 1/Add");
    tap("Hit Sound 1/Add");
    tap("Hit Sound 3/Add");
    shot("hit-sounds");
}

}  // namespace
}  // namespace tf::test
