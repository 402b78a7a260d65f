// The menus' adverts, end to end through their buttons: one-time plays of a locked song, music
// button or instrument, the rewards given on every later close, the random advert, the warning
// when none is loaded, the time scale left at 0, and the banner with nothing under it.
#include "melody/nota_olusturmali_menu_controller.h"
#include "online/menu_ads_controller.h"
#include "progress/keys.h"
#include "progress/warning_panel_controller.h"
#include "scenes/shared/scenes.h"
#include "songgame/ready_music_game_controller.h"
#include "songmenu/music_menu_controller.h"
#include "songmenu/select_music_controller.h"
#include "soundgen/content_sounds.h"
#include "support/advert_test_support.h"
#include "support/melody_test_support.h"
#include "support/menu_test_support.h"

namespace tf::test {
namespace {

// Fixture for both menus. Each enter helper hands the engine this service as its advert backend
// during set-up, then steps two frames for the menu's advert to load. A test that needs another
// mode or creative sets it on the service before calling the helper, so that the first advert
// already follows it.
class MenuAdverts : public MelodyTest {
protected:
    HouseAdverts service;

    // Arrives by the main menu's own button instead of loading the scene directly. The ASSERT
    // returns from this helper alone, so after a failed arrival the test's remaining lines still
    // run.
    void enterSongMenu() {
        launch(kMainMenuScene, {}, [&](Prefs& p) {
            p.setInt(keys::TSplash, 1);
            p.setInt(keys::T4, 1);
            p.setInt(keys::T5, 1);
            runner().engine().ads().setBackend(&service);
        });
        tap("Songs Button");
        settle();
        ASSERT_EQ(sceneIndex(), kSongMenuScene);
        runner().step(2);  // the menu's advert loads
    }
    void enterMelodyMenu() {
        openMenu([&](Prefs&) { runner().engine().ads().setBackend(&service); });
        runner().step(2);
    }
    // Searched afresh at each call, so the result belongs to the scene open at that moment; don't
    // keep the reference across a scene change. The walk has no early exit, and the null check
    // makes the first match win.
    MenuADSController& controller() {
        MenuADSController* found = nullptr;
        scene().forEach([&](GameObject& o) {
            if (!found) found = o.get<MenuADSController>();
        });
        EXPECT_NE(found, nullptr);
        return *found;
    }
    ads::AdService& ads() { return adverts(runner()); }
};

TEST_F(MenuAdverts, AMusicButtonAdvertStartsTheSongGameWithBothBonusesAtTwo) {
    enterSongMenu();
    tap("Song Row 0");
    ASSERT_TRUE(shown("Music Button Panel"));
    tap("Music Button 4/Lock Cover/Play Once");
    ASSERT_TRUE(ads().showing());
    watchAndClose(runner());
    // The reward leads into another scene, so the test lets it load before reading where it
    // landed.
    settle(10);
    EXPECT_EQ(sceneIndex(), kSongGameScene);
    EXPECT_EQ(ReadyMusicGameController::butonPuanBonus, 2);
    EXPECT_EQ(ReadyMusicGameController::butonDiaPuanBonus, 2);
    EXPECT_EQ(MusicMenuController::selectedMusicValue, 4);
    // Songs and music buttons share one run of keys: button i sits at the number of songs + 1 + i.
    // With 10 songs, button 4 would be at 15.
    EXPECT_NE(store().getString(keys::med(int(content::songs().size()) + 1 + 4)), "Acik")
        << "an advert never unlocks for good";
}

TEST_F(MenuAdverts, ASongAdvertRewardComesAgainOnALaterRandomAdvertAndTimeStaysFrozen) {
    enterSongMenu();
    const int gold = store().getInt(keys::EnYuksekSkor);
    tap("Song Row 3/Lock Cover/Play Once");
    ASSERT_TRUE(ads().showing());
    watchAndClose(runner());
    EXPECT_TRUE(shown("Music Button Panel"));
    EXPECT_FALSE(shown("Song List Panel"));
    EXPECT_EQ(SelectMusicController::musicListValue, 3);
    EXPECT_EQ(Time::timeScale(), 0) << "a menu advert's close leaves the time scale at 0";
    runner().step(2);  // the next advert loads

    // A chance of 1 makes the random advert certain, so the test doesn't depend on a draw.
    controller().adsPosibilityCount = 1;
    tap("Back Button");  // to the song list, and a random advert
    EXPECT_TRUE(shown("Song List Panel"));
    ASSERT_TRUE(ads().showing());
    watchAndClose(runner());
    EXPECT_TRUE(shown("Music Button Panel")) << "the same reward again";
    EXPECT_FALSE(shown("Song List Panel"));
    // The mode chosen by the first reward is still set, so closing an advert that no reward button
    // opened lands on the music buttons again.
    EXPECT_EQ(controller().gameMode, "SelectMusicMenu");
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(store().getInt(keys::EnYuksekSkor), gold) << "adverts never change the balances";
}

TEST_F(MenuAdverts, NoRandomAdvertAtChanceZero) {
    enterSongMenu();
    tap("Song Row 0");
    ASSERT_EQ(controller().adsPosibilityCount, 0.2f);
    controller().adsPosibilityCount = 0;
    // At the usual 0.2, 25 presses without an advert would happen about 0.4% of the time (0.8 to
    // the 25th), so a chance of zero that was ignored would almost surely show here.
    for (int i = 0; i < 25; ++i) {
        tap("Back Button");
        ASSERT_FALSE(ads().showing());
        // Reopens the music buttons, so that the next Back press is again a real step back to the
        // list.
        tap("Song Row 0");
    }
    controller().adsPosibilityCount = 1;
    tap("Back Button");
    EXPECT_TRUE(ads().showing()) << "one was loaded all along";
}

TEST_F(MenuAdverts, ARewardButtonWithNothingLoadedWarnsAndKeepsItsReward) {
    // Set before the menu opens, because the menu asks for its advert on arrival.
    service.mode = HouseAdverts::Mode::NoFill;
    enterSongMenu();
    controller().gameMode = "SelectMusicMenu";
    // Kept for its address alone: the same pointer after the press shows that the controller did
    // not replace its advert.
    const ads::InterstitialAd* advert = controller().interstitialAd.get();
    tap("Song Row 3/Lock Cover/Play Once");
    EXPECT_FALSE(ads().showing());
    EXPECT_EQ(WarningPanelController::warningId, 2);
    EXPECT_TRUE(shown("Warning Panel"));
    EXPECT_EQ(controller().gameMode, "SelectMusicMenu");
    EXPECT_EQ(controller().interstitialAd.get(), advert) << "no new advert is asked for";
    EXPECT_TRUE(shown("Song List Panel"));
}

// With no advert there is no reward: the locked song must not slip in by the hit-sound panel's
// NEXT and the free first music button.
TEST_F(MenuAdverts, APlayOnceWithNothingLoadedNeverChoosesTheLockedSong) {
    service.mode = HouseAdverts::Mode::NoFill;
    enterSongMenu();
    tap("Song Row 3/Lock Cover/Play Once");
    ASSERT_TRUE(shown("Warning Panel"));
    tap("Warning Panel/Close");
    EXPECT_EQ(SelectMusicController::rpm, 0) << "no song chosen yet";

    store().setInt(keys::BeatTutorial, 1);  // seen in an earlier visit
    tap("Sounds Button");
    // This way reaches the music buttons without pressing any song row, so the title below shows
    // which song the game falls back on.
    tap("Next");
    ASSERT_TRUE(shown("Music Button Panel"));
    EXPECT_EQ(object("Music Button Panel/Song").get<ui::Text>()->text, content::songs()[0].title);
    tap("Music Button 0");
    tap("Start Button");
    settle(10);
    ASSERT_EQ(sceneIndex(), kSongGameScene);
    EXPECT_EQ(SelectMusicController::musicListValue, 0) << "the first song is played, not the locked one";
}

TEST_F(MenuAdverts, AnInstrumentAdvertLendsTheLockedInstrumentWithBothBonusesAtTwo) {
    // Chosen before the menu opens, ahead of the advert's loading.
    service.creative = "instrument-violin";
    enterMelodyMenu();
    ASSERT_TRUE(shown("Instrument 4/Lock Cover"));
    tap("Instrument 4/Lock Cover/Play Once");
    ASSERT_TRUE(ads().showing());
    watchAndClose(runner());
    EXPECT_TRUE(shown("Note Panel"));
    EXPECT_EQ(NotaOlusturmaliMenuController::selectedValue, 4);
    EXPECT_EQ(ReadyMusicGameController::butonPuanBonus, 2);
    EXPECT_EQ(ReadyMusicGameController::butonDiaPuanBonus, 2);
    EXPECT_EQ(store().getString(keys::menu1Ens(4)), "No") << "still not owned";
    // Reads the cover's own flag, which holds whether or not the panel around it is showing.
    EXPECT_TRUE(object("Instrument 4/Lock Cover").activeSelf());
}

// The banner sits along the bottom of both menus and every control stays clear of it.
TEST_F(MenuAdverts, TheBannerCoversNoControlInEitherMenu) {
    // Looks at active objects only, so it has to run again after each change of panel. Heights
    // count up from the bottom of the screen: a control is clear when its lower edge is at or
    // above the banner's height.
    auto nothingUnderTheBanner = [&](const char* where) {
        SCOPED_TRACE(where);
        EXPECT_TRUE(ads().bannerShown());
        scene().forEach([&](GameObject& o) {
            if (!o.activeInHierarchy() || !o.get<ui::Button>()) return;
            const Rect r = o.get<ui::RectTransform>()->rect();
            // A button at y -120 with height 100 ends at -20, wholly below the screen, and is
            // skipped. One at y -40 ends at 60, still partly in view, and goes on to the checks
            // below.
            if (r.y + r.h <= 0) return;  // scrolled out of its list's view
            bool inScrolledList = false;
            // Any masked ancestor counts, however far up, since a row's button may be nested
            // several levels inside its list.
            for (GameObject* p = o.parent(); p; p = p->parent())
                inScrolledList |= p->get<ui::Mask>() != nullptr;
            if (inScrolledList) {
                // A list's rows scroll; its viewport must end above the banner.
                return;
            }
            EXPECT_GE(r.y, ads::kBannerHeight) << o.name;
        });
        // Second pass for the buttons excused above: their list's mask clips them, so the mask's
        // own lower edge is what must clear the banner.
        scene().forEach([&](GameObject& o) {
            if (o.activeInHierarchy() && o.get<ui::Mask>() && o.get<ui::RectTransform>()) {
                EXPECT_GE(o.get<ui::RectTransform>()->rect().y, ads::kBannerHeight) << o.name;
            }
        });
    };
    enterSongMenu();
    nothingUnderTheBanner("song list");
    tap("Song Row 0");
    nothingUnderTheBanner("music buttons");
    tap("Home Button");
    settle();

    enterMelodyMenu();
    nothingUnderTheBanner("instruments");
    tap("Instrument 0");
    nothingUnderTheBanner("note panel");
}

}  // namespace
}  // namespace tf::test
