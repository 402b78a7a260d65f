// Pictures of the adverts: the full-screen advert (once its close button shows), the banner along
// the bottom of both menus, and the game-over panel with the advert continue. They land in a temporary
// folder, or in the folder named by TILEFALL_SCREENSHOT_DIR: the pictures in docs/ are made with
//   TILEFALL_SCREENSHOT_DIR=docs build/tilefall_tests --gtest_filter='AdvertScreenshots.*'
#include "art/catalog.h"
#include "backends/sdl/sdl_backend.h"
#include "progress/keys.h"
#include "scenes/shared/scenes.h"
#include "support/advert_test_support.h"
#include "support/melody_test_support.h"
#include "support/screenshot_support.h"
#include "support/songgame_test_support.h"

namespace tf::test {
namespace {

class AdvertScreenshots : public MelodyTest {
protected:
    void SetUp() override {
        MelodyTest::SetUp();
        withText_ = true;
        dir_ = screenshotDir("adverts");
        art::setTextRasterizer(font_.get());
    }
    void TearDown() override { art::setTextRasterizer(nullptr); }
    void shot(HeadlessRunner& r, const std::string& name) {
        r.step(2);
        saveScreenshot(r, dir_, name, 10000);
    }
    HouseAdverts service;
    std::filesystem::path dir_;
    std::unique_ptr<TextRasterizer> font_ = sdl::makeTextRasterizer();
};

TEST_F(AdvertScreenshots, MenusWithTheBannerAndTheFullScreenAdvert) {
    launch(kMainMenuScene, {}, [&](Prefs& p) {
        p.setInt(keys::TSplash, 1);
        p.setInt(keys::T4, 1);
        p.setInt(keys::T5, 1);
        p.setInt(keys::EnYuksekSkor, 2480);
        p.setInt(keys::diaSkor, 12);
        runner().engine().ads().setBackend(&service);
    });
    tap("Songs Button");
    settle();
    service.creative = "look-premium";
    runner().step(2);
    shot(runner(), "song_menu_banner");
    tap("Song Row 0");
    shot(runner(), "music_buttons_banner");

    service.creative = "song-mountain-king";
    tap("Back Button");
    runner().step(2);  // a fresh advert with the song creative
    tap("Song Row 3/Lock Cover/Play Once");
    ASSERT_TRUE(adverts(runner()).showing());
    runner().stepSeconds(1.2);
    EXPECT_EQ(findObject(*adverts(runner()).overlay(), "Countdown")->get<ui::Text>()->text, "4");
    runner().stepSeconds(ads::kCloseAfterSeconds);
    shot(runner(), "advert");
}

TEST_F(AdvertScreenshots, MelodyMenuWithTheBanner) {
    service.creative = "instrument-violin";
    openMenu([&](Prefs& p) {
        p.setInt(keys::EnYuksekSkor, 1250);
        p.setInt(keys::diaSkor, 12);
        p.setString(keys::menu1Ens(0), "Yes");
        p.setString(keys::menu1Ens(1), "Yes");
        for (int i = 2; i < int(melody_scene::instruments().size()); ++i)
            p.setString(keys::menu1Ens(i), "No");
        runner().engine().ads().setBackend(&service);
    });
    shot(runner(), "melody_menu_banner");
    tap("Instrument 4/Lock Cover/Play Once");
    runner().stepSeconds(ads::kCloseAfterSeconds + 0.5);
    shot(runner(), "advert_instrument");
}

TEST_F(AdvertScreenshots, GameOverWithTheAdvertContinue) {
    SongGame::chooseLikeTheSongMenu();
    SongGame::Start start;
    start.seed = 11;
    start.gold = 2480;
    start.backend = &service;
    SongGame game(start);
    game.prefs().setInt(keys::BestSkor, 5000);
    game.hitTiles(30);
    game.loseAllLives();
    game.runner().step(20);
    shot(game.runner(), "game_over_advert");
}

}  // namespace
}  // namespace tf::test
