// Pictures of the desktop controls: the count-in over the song game's field after RESUME, and the
// main menu's question before quitting. Made for docs/ with
//   TILEFALL_SCREENSHOT_DIR=docs build/tilefall_tests --gtest_filter='DesktopScreenshots.*'
#include <gtest/gtest.h>

#include "progress/keys.h"
#include "support/desktop_test_support.h"
#include "support/menu_test_support.h"
#include "support/screenshot_support.h"
#include "support/songgame_test_support.h"

namespace tf::test {
namespace {

class DesktopScreenshots : public SongGameTest {};

TEST_F(DesktopScreenshots, TheCountInOverTheField) {
    SongGame game({.seed = 11, .gold = 2480});
    game.hitTiles(12);
    game.playFor(1.5);
    game.tap("Pause Button");
    game.tap("Resume");
    game.runner().step(16);  // the 3 has sprung to its size
    ASSERT_TRUE(game.object("Count In").activeInHierarchy());
    saveScreenshot(game.runner(), screenshotDir("desktop"), "count_in", 20000);
}

class DesktopMenuScreenshots : public MenuTest {};

TEST_F(DesktopMenuScreenshots, TheQuitQuestion) {
    withText_ = true;
    launch(kMainMenuScene, {}, [](Prefs& p) {
        p.setInt(keys::TSplash, 1);
        p.setInt(keys::EnYuksekSkor, 2480);
    });
    pressEscape(runner());
    ASSERT_TRUE(shown("Quit Panel"));
    saveScreenshot(runner(), screenshotDir("desktop"), "quit_question", 20000);
}

}  // namespace
}  // namespace tf::test
