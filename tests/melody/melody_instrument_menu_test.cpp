// The instrument menu: first-run ownership, buying with gold or diamonds, the choice with its
// bonus, the advert path, the sub-panels' buttons and the two game starts.
#include "melody/move_control.h"
#include "melody/nota_olusturmali_menu_controller.h"
#include "melody/on_click_create_note.h"
#include "progress/balance.h"
#include "progress/scene_controller.h"
#include "progress/warning_panel_controller.h"
#include "songgame/ready_music_game_controller.h"
#include "support/melody_test_support.h"

namespace tf::test {
namespace {

// The tests take prices, bonuses and currencies from the instrument table instead of writing them
// out, so they keep working when the table's figures change. A card has two touch targets: its
// lock cover opens the purchase panel, and the card itself chooses an instrument that is owned.
class MelodyInstrumentMenu : public MelodyTest {
protected:
    std::string card(int i) { return "Instrument " + std::to_string(i); }
    ui::Text& priceLabel(int i) { return *object(card(i) + "/Lock Cover/Price").get<ui::Text>(); }
    NotaOlusturmaliMenuController& menu() {
        return *object("Melody Menu").get<NotaOlusturmaliMenuController>();
    }
    // The first instrument of the table with this currency, after the free one.
    int firstPriced(content::Currency currency) {
        const auto& list = melody_scene::instruments();
        // The search starts at 1 because entry 0 is the free instrument, whose currency says
        // nothing about a price.
        for (int i = 1; i < int(list.size()); ++i)
            if (list[std::size_t(i)].currency == currency) return i;
        // ADD_FAILURE marks the test as failed but doesn't leave the function, so a valid index is
        // still returned for the caller to go on with.
        ADD_FAILURE() << "no such instrument";
        return 1;
    }
};

TEST_F(MelodyInstrumentMenu, OffersAtLeastSixInstrumentsWithTheFirstOneFree) {
    ASSERT_GE(melody_scene::instruments().size(), 6u);
    EXPECT_EQ(instrument(0).price, 0);
    // The flag marks a first run. Opening the menu uses it up and writes an ownership entry for
    // each instrument: Yes for the first, No for the others.
    SceneController::firstGame1Start = true;
    openMenu();
    EXPECT_FALSE(SceneController::firstGame1Start);
    EXPECT_EQ(store().getString(keys::menu1Ens(0)), "Yes");
    for (int i = 1; i < int(melody_scene::instruments().size()); ++i) {
        EXPECT_EQ(store().getString(keys::menu1Ens(i)), "No") << i;
        EXPECT_TRUE(shown(card(i) + "/Lock Cover")) << i;
        EXPECT_EQ(priceLabel(i).text, balanceText(instrument(i).price)) << "grouped like every figure";
    }
    EXPECT_FALSE(shown(card(0) + "/Lock Cover"));
    // An owned instrument shows a price of 0, and one that has been bought changes to the same
    // figure.
    EXPECT_EQ(priceLabel(0).text, "0");
}

// No first-run flag is set here and the store has no ownership entries, yet opening the menu must
// still fill them in, or the free instrument couldn't be chosen.
TEST_F(MelodyInstrumentMenu, ALaterLaunchWithoutTheFamilyStillOwnsTheFreeInstrument) {
    openMenu();
    EXPECT_EQ(store().getString(keys::menu1Ens(0)), "Yes");
    EXPECT_EQ(store().getString(keys::menu1Ens(1)), "No");
    tap(card(0));
    EXPECT_TRUE(shown("Note Panel"));
}

TEST_F(MelodyInstrumentMenu, BuyingWithExactlyThePriceLeavesNothingAndTheChoicePaysItsBonus) {
    const int guitar = firstPriced(content::Currency::Gold);
    const int price = instrument(guitar).price;
    // A balance equal to the price is the edge of what is allowed: the purchase must go through
    // and leave 0.
    openMenu([&](Prefs& p) { p.setInt(keys::EnYuksekSkor, price); });
    tap(card(guitar) + "/Lock Cover");
    ASSERT_TRUE(shown("Get Gold Panel"));
    EXPECT_EQ(object("Get Gold Panel/Price").get<ui::Text>()->text, std::to_string(price));
    // The name is read before the purchase, because buying closes this panel and the toast is then
    // compared with it.
    const std::string name = object("Get Gold Panel/Name").get<ui::Text>()->text;
    tap("Get Gold Panel/Buy");
    EXPECT_TRUE(shown("Toast"));
    EXPECT_EQ(object("Toast/Text").get<ui::Text>()->text, "Unlocked: " + name);
    EXPECT_EQ(gold(), 0);
    EXPECT_EQ(store().getString(keys::menu1Ens(guitar)), "Yes");
    EXPECT_FALSE(shown(card(guitar) + "/Lock Cover"));
    EXPECT_EQ(priceLabel(guitar).text, "0");
    EXPECT_FALSE(shown("Get Gold Panel"));
    EXPECT_EQ(object("Gold").get<ui::Text>()->text, "0");
    EXPECT_FALSE(shown("Note Panel")) << "buying does not choose";

    // With the cover gone, the tap reaches the card itself and makes the choice. A gold instrument
    // puts its bonus on gold and leaves the diamond bonus at 0.
    tap(card(guitar));
    EXPECT_TRUE(shown("Note Panel"));
    EXPECT_FALSE(shown("Select Instrument Panel"));
    EXPECT_EQ(NotaOlusturmaliMenuController::selectedValue, guitar);
    EXPECT_EQ(ReadyMusicGameController::butonPuanBonus, instrument(guitar).bonus);
    EXPECT_EQ(ReadyMusicGameController::butonDiaPuanBonus, 0);
    EXPECT_EQ(object("Instrument Icon").get<ui::Image>()->sprite, menu().mainIconImage[std::size_t(guitar)]);
}

TEST_F(MelodyInstrumentMenu, TooLittleOfTheCurrencyRefusesThePurchase) {
    const int violin = firstPriced(content::Currency::Diamonds);
    // One diamond short of the price is the closest case that must be refused. Neither the balance
    // nor the ownership entry may change, and the warning takes the place of the purchase panel.
    openMenu([&](Prefs& p) { p.setInt(keys::diaSkor, instrument(violin).price - 1); });
    tap(card(violin) + "/Lock Cover");
    ASSERT_TRUE(shown("Get Dia Panel"));
    tap("Get Dia Panel/Buy");
    EXPECT_EQ(WarningPanelController::warningId, 1);
    EXPECT_TRUE(shown("Warning Panel"));
    EXPECT_FALSE(shown("Get Dia Panel"));
    EXPECT_EQ(store().getInt(keys::diaSkor), instrument(violin).price - 1);
    EXPECT_EQ(store().getString(keys::menu1Ens(violin)), "No");
}

TEST_F(MelodyInstrumentMenu, AnOwnedDiamondInstrumentAddsItsBonusToDiamonds) {
    const int violin = firstPriced(content::Currency::Diamonds);
    openMenu([&](Prefs& p) {
        // The whole set of ownership entries is written, as a store holds it after one purchase,
        // so the menu opens with this instrument already unlocked.
        p.setString(keys::menu1Ens(0), "Yes");
        for (int i = 1; i < int(melody_scene::instruments().size()); ++i)
            p.setString(keys::menu1Ens(i), "No");
        p.setString(keys::menu1Ens(violin), "Yes");
    });
    EXPECT_FALSE(shown(card(violin) + "/Lock Cover"));
    tap(card(violin));
    // For a diamond instrument the gold bonus is 1 and the table's bonus goes to diamonds, the
    // reverse of a gold instrument, which leaves diamonds at 0.
    EXPECT_EQ(ReadyMusicGameController::butonPuanBonus, 1);
    EXPECT_EQ(ReadyMusicGameController::butonDiaPuanBonus, instrument(violin).bonus);
}

TEST_F(MelodyInstrumentMenu, AnAdvertLendsALockedInstrument) {
    openMenu();
    // The handler is called directly, so no advert has to play. Both bonuses become 2, whatever
    // the table gives for this instrument.
    menu().OnClickADSSelectedController(3);
    EXPECT_EQ(NotaOlusturmaliMenuController::selectedValue, 3);
    EXPECT_EQ(ReadyMusicGameController::butonPuanBonus, 2);
    EXPECT_EQ(ReadyMusicGameController::butonDiaPuanBonus, 2);
    EXPECT_TRUE(shown("Note Panel"));
    // The loan is never written to the store, which is why the lock cover is still there after
    // going back.
    EXPECT_EQ(store().getString(keys::menu1Ens(3)), "No");
    tap("Back Button");
    EXPECT_TRUE(shown("Select Instrument Panel"));
    EXPECT_TRUE(shown(card(3) + "/Lock Cover"));
}

TEST_F(MelodyInstrumentMenu, TheGameStartsSetTheModeAndSpeed) {
    const struct {
        const char* button;
        int scene;
        bool scored;
    } cases[] = {{"Scored Game", kScoredMelodyScene, true}, {"Free Play", kFreeMelodyScene, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        resetClassWide();
        // Both values start out different from what a game start should leave behind, so the
        // checks below pass only if the button really writes them.
        ReadyMusicGameController::isReadyGame = true;
        MoveControl::speed = 5;
        openMenu();
        composeAndSave({3});
        start(c.button);
        EXPECT_EQ(sceneIndex(), c.scene);
        EXPECT_EQ(ReadyMusicGameController::isTimeActive, c.scored);
        EXPECT_EQ(OnClickCreateNote::isLoseGameScene, c.scored);
        EXPECT_FALSE(ReadyMusicGameController::isReadyGame);
        EXPECT_EQ(MoveControl::speed, 2);
    }
}

TEST_F(MelodyInstrumentMenu, TheSongbookPagesAroundAndTheFrameSwitches) {
    openMenu();
    compose({});
    tap("Songbook Button");
    ui::Image& page = *object("Songbook Panel/Page").get<ui::Image>();
    // Next goes from the first page to the second. The first Back returns to the first page, and
    // the second wraps round to the last.
    tap("Page Next");
    EXPECT_EQ(page.sprite, menu().notes[1]);
    tap("Page Back");
    tap("Page Back");
    EXPECT_EQ(page.sprite, menu().notes.back());
    tap("Songbook Panel/Close");
    EXPECT_FALSE(shown("Songbook Panel"));

    ui::Image& frame = *object("Note Icon Background").get<ui::Image>();
    // Each tap on the icon swaps the frame between two pictures, so a second tap brings back the
    // other one.
    tap("Instrument Icon");
    EXPECT_EQ(frame.sprite, menu().image1);
    tap("Instrument Icon");
    EXPECT_EQ(frame.sprite, menu().image2);
}

}  // namespace
}  // namespace tf::test
