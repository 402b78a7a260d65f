// Pictures of every menu state. They land in a temporary folder, or in the folder named by
// TILEFALL_SCREENSHOT_DIR: the pictures in docs/ are made with
//   TILEFALL_SCREENSHOT_DIR=docs/screenshots build/tilefall_tests --gtest_filter='MenuScreenshots.*'
#include <cstdlib>

#include "menu_test_support.h"
#include "progress/keys.h"
#include "scenes/scenes.h"

namespace tf::test {
namespace {

class MenuScreenshots : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        withText_ = true;
        const char* dir = std::getenv("TILEFALL_SCREENSHOT_DIR");
        dir_ = dir && *dir ? std::filesystem::path(dir)
                           : std::filesystem::temp_directory_path() /
                                 ("tilefall-menu-shots-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    void shot(const std::string& name) {
        runner().step(2);
        const auto file = dir_ / (name + ".png");
        ASSERT_TRUE(runner().screenshot(file)) << file;
        EXPECT_GT(std::filesystem::file_size(file), 10000u) << name << " looks empty";
    }
    std::filesystem::path dir_;
};

TEST_F(MenuScreenshots, EveryMenuState) {
    launch(kMainMenuScene);
    shot("main-menu-first-launch");
    tap("Tutorial Main/Close");
    shot("main-menu");
    tap("Balance Button");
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
