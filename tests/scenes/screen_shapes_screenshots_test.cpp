// Pictures of the song game and the song menu on a tall phone (1080 x 2340) and at 3:4. They land
// in a temporary folder, or in the folder named by TILEFALL_SCREENSHOT_DIR: the pictures in docs/
// are made with
//   TILEFALL_SCREENSHOT_DIR=docs build/tilefall_tests --gtest_filter='ScreenShape*Screenshots.*'
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "progress/keys.h"
#include "scenes/shared/scenes.h"
#include "support/menu_test_support.h"
#include "support/screenshot_support.h"
#include "support/songgame_test_support.h"

namespace tf::test {
namespace {

struct Shape {
    const char* name;
    int width, height;
};

const Shape kShapes[] = {{"1080x2340", 1080, 2340}, {"3x4", 810, 1080}};

class ScreenShapeGameScreenshots : public SongGameTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(ScreenShapeGameScreenshots, SongGame) {
    const Shape shape = GetParam();
    SongGame game({.seed = 11, .gold = 2480, .width = shape.width, .height = shape.height});
    game.prefs().setInt(keys::diaSkor, 36);
    game.hitTiles(12);
    // A busy field: at least three tiles well on the screen.
    auto tilesOnScreen = [&] {
        int n = 0;
        for (GameObject* t : game.shortTiles()) {
            if (!t->activeSelf() || t->get<SpriteRenderer>()->color.a < 0.7f) continue;
            const Rect r = t->get<BoxCollider>()->worldRect();
            n += r.y < 2.5f && r.y > -4.f;
        }
        return n;
    };
    for (int i = 0; i < 60 * 30 && tilesOnScreen() < 3; ++i) game.playFor(1.0 / 60);
    saveScreenshot(game.runner(), screenshotDir("shapes"), std::string("song_game_") + shape.name, 40000);
}

class ScreenShapeMenuScreenshots : public MenuTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(ScreenShapeMenuScreenshots, SongMenu) {
    const Shape shape = GetParam();
    withText_ = true;
    screenWidth_ = shape.width;
    screenHeight_ = shape.height;
    launch(kSongMenuScene, {}, [](Prefs& p) { p.setInt(keys::EnYuksekSkor, 1250); });
    tap("T4/Close");
    runner().step(2);
    saveScreenshot(runner(), screenshotDir("shapes"), std::string("song_menu_") + shape.name, 40000);
}

auto shapeName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShapeGameScreenshots, ::testing::ValuesIn(kShapes), shapeName);
INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShapeMenuScreenshots, ::testing::ValuesIn(kShapes), shapeName);

}  // namespace
}  // namespace tf::test
