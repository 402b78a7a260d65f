// Pictures of the melody maker and the melody game. They land in a temporary folder, or in the
// folder named by TILEFALL_SCREENSHOT_DIR: the pictures in docs/ are made with
//   TILEFALL_SCREENSHOT_DIR=docs build/tilefall_tests --gtest_filter='MelodyScreenshots.*'
#include "art/catalog.h"
#include "art/paint.h"
#include "backends/sdl/sdl_backend.h"
#include "melody/move_control.h"
#include "support/melody_test_support.h"
#include "support/screenshot_support.h"

namespace tf::test {
namespace {

class MelodyScreenshots : public MelodyTest {
protected:
    void SetUp() override {
        MelodyTest::SetUp();
        withText_ = true;
        dir_ = screenshotDir("melody");
        before_ = art::activeTextRasterizer();
        art::setTextRasterizer(font_.get());  // the note buttons carry their names
    }
    // Later cases in the same process draw their words with the rasterizer they had.
    void TearDown() override { art::setTextRasterizer(before_); }
    void shot(const std::string& name) {
        runner().step(2);
        saveScreenshot(runner(), dir_, name, 10000);
    }
    std::filesystem::path dir_;
    std::unique_ptr<TextRasterizer> font_ = sdl::makeTextRasterizer();
    TextRasterizer* before_ = nullptr;
};

TEST_F(MelodyScreenshots, MenuAndGame) {
    openMenu([](Prefs& p) {
        p.setInt(keys::EnYuksekSkor, 1250);
        p.setInt(keys::diaSkor, 12);
        p.setString(keys::menu1Ens(0), "Yes");
        p.setString(keys::menu1Ens(1), "Yes");
        for (int i = 2; i < int(melody_scene::instruments().size()); ++i)
            p.setString(keys::menu1Ens(i), "No");
    });
    shot("melody_instruments");
    // "Twinkle, twinkle": Do Do Sol Sol La La Sol, Fa Fa Mi Mi Re Re Do.
    compose({1, 1, 5, 5, 6, 6, 5, 4, 4, 3, 3, 2, 2, 1});
    shot("melody_menu");
    tap("Save Button");
    shot("melody_game_mode");
    start("Scored Game");
    ASSERT_EQ(sceneIndex(), kScoredMelodyScene);
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(pressNextTile(0, -1.f), nullptr);
        runner().pointerUp();
    }
    ASSERT_NE(pressNextTile(0, -1.8f), nullptr);
    runner().step(10);
    shot("melody_game");
}

}  // namespace
}  // namespace tf::test
