// The song menu through its buttons: unlock slots, purchases in gold and diamonds, refusals,
// the music buttons and their bonuses, the fast start and the way back.
#include "progress/balance.h"
#include "progress/keys.h"
#include "progress/scene_controller.h"
#include "progress/sound_manager.h"
#include "progress/warning_panel_controller.h"
#include "scenes/shared/scenes.h"
#include "songgame/ready_music_game_controller.h"
#include "songmenu/music_button_table.h"
#include "songmenu/music_menu_controller.h"
#include "songmenu/select_music_controller.h"
#include "soundgen/content_sounds.h"
#include "support/menu_test_support.h"

namespace tf::test {
namespace {

using content::Currency;

// Plays the song menu by tapping named objects, then checks the places where a result shows: the
// stored keys, the screen, and the class-wide values that last into the song game. Items and
// prices come from the content tables, so a locked item is looked up by its currency. SongMenuTest
// enters through the main menu with chosen balances, and Purchase adds a table of item kinds to
// run through the same steps. Class-wide values outlive a scene, so a test that enters the menu
// once per case calls resetClassWide() before each entry.
int songCount() { return int(content::songs().size()); }
// Slots 0 to M-1 hold the M songs, slot M belongs to neither list, and the buttons follow: with 10
// songs, button 0 has slot 11 and button 2 has slot 13.
int buttonSlot(int j) { return songCount() + 1 + j; }

// The first song and music button after `from` priced in `currency`.
int songPricedIn(Currency currency, int from = 1) {
    // Starting at 1 skips song 0, which is owned from the first visit, so the song found is still
    // locked on a fresh store.
    for (int n = from; n < songCount(); ++n)
        if (content::songs()[std::size_t(n)].currency == currency) return n;
    throw std::runtime_error("no song priced that way");
}
int buttonPricedIn(Currency currency, int from = 1) {
    const auto& b = content::musicButtons();
    for (int j = from; j < int(b.size()); ++j)
        if (b[std::size_t(j)].currency == currency) return j;
    throw std::runtime_error("no music button priced that way");
}
int songPrice(int n) { return content::songs()[std::size_t(n)].price; }
int buttonPrice(int j) { return content::musicButtons()[std::size_t(j)].price; }
const char* balanceKey(Currency c) { return c == Currency::Gold ? keys::EnYuksekSkor : keys::diaSkor; }
int warningFor(Currency c) { return c == Currency::Gold ? 0 : 1; }
std::string row(int n) { return "Song Row " + std::to_string(n); }
std::string tile(int j) { return "Music Button " + std::to_string(j); }

class SongMenuTest : public MenuTest {
protected:
    // The way a player arrives: the main menu (tutorial closed before), then the songs button.
    void enterSongMenu(int gold, int diamonds, const std::function<void(Prefs&)>& before = {}) {
        // The callback sets up the store for the launch, and `before` runs last so that a test can
        // add keys or override the balances.
        launch(kMainMenuScene, {}, [&](Prefs& p) {
            p.setInt(keys::TSplash, 1);
            p.setInt(keys::EnYuksekSkor, gold);
            p.setInt(keys::diaSkor, diamonds);
            if (before) before(p);
        });
        tap("Songs Button");
        settle();
        // A failed ASSERT leaves this helper and not the calling test, which then goes on to its
        // own taps.
        ASSERT_EQ(sceneIndex(), kSongMenuScene);
        if (shown("T4")) tap("T4/Close");
    }
    // Song 0 passes with any balance of 0 or more; it leads to the music buttons.
    void openMusicButtons() {
        tap(row(0));
        // T5 shows on a song choice until it has been closed once, so it may or may not be in the
        // way here.
        if (shown("T5")) tap("T5/Close");
        ASSERT_TRUE(shown("Music Button Panel"));
    }
    MusicMenuController& menu() { return *object("Song Menu").get<MusicMenuController>(); }
    SelectMusicController& chooser() { return *object("Song Menu").get<SelectMusicController>(); }
    std::string label(const std::string& path) { return object(path).get<ui::Text>()->text; }
    std::string slot(int s) { return store().getString(keys::med(s)); }

    // Interface sounds still ringing, each on its own throw-away object.
    int ringing(Sound sound) {
        const ClipPtr clip = SoundManager::GetAudioClip(sound);
        int n = 0;
        scene().forEach([&](GameObject& o) {
            // The walk can meet objects already marked destroyed, and other objects may carry the
            // same clip; the name and destroyed() checks keep both out of the count.
            if (auto* s = o.get<AudioSource>(); s && o.name == "Sound" && s->clip == clip && !o.destroyed())
                ++n;
        });
        return n;
    }
    void expectWarning(int id) {
        EXPECT_TRUE(shown("Warning Panel"));
        // warningId is class-wide and could be left from an earlier refusal, so the panel must be
        // visible as well.
        EXPECT_EQ(WarningPanelController::warningId, id);
    }
};

TEST_F(SongMenuTest, FirstVisitOwnsSongZeroAndMusicButtonZeroOnly) {
    enterSongMenu(0, 0);
    EXPECT_FALSE(SceneController::firstStart) << "the song menu lowers its first-run value";
    const int M = songCount(), B = int(content::musicButtons().size());
    // M + B is the last button's slot, since buttons start at M + 1. With 10 songs and 4 buttons
    // that is slots 0 to 14, of which 0 and 11 are open.
    for (int s = 0; s <= M + B; ++s) {
        SCOPED_TRACE("slot " + std::to_string(s));
        EXPECT_EQ(slot(s), s == 0 || s == M + 1 ? keys::Acik : keys::Kapali);
    }
    EXPECT_FALSE(shown(row(0) + "/Lock Cover"));
    EXPECT_EQ(label(row(0) + "/Price"), "0");
    for (int n = 1; n < M; ++n) EXPECT_TRUE(shown(row(n) + "/Lock Cover")) << "song " << n;
}

struct Item {
    const char* what;
    bool song;
    Currency currency;
};
// Songs and music buttons use different purchase panels and slots, and each currency has its own
// balance and warning, so all four pairings are tried.
const Item kItems[] = {{"gold song", true, Currency::Gold},
                       {"diamond song", true, Currency::Diamonds},
                       {"gold music button", false, Currency::Gold},
                       {"diamond music button", false, Currency::Diamonds}};

class Purchase : public SongMenuTest {
protected:
    // The paths of the row or tile and of its purchase panel, and the numbers behind them. index
    // counts within the item's own list while slot is the number in the store; the two agree for
    // songs and differ by M + 1 for buttons.
    struct Target {
        std::string item, panel;
        int index, slot, price;
    };
    // Reads just the content tables, so it can run before the menu is open; the tests need the
    // price first to choose the balance they enter with.
    Target target(const Item& it) {
        const bool gold = it.currency == Currency::Gold;
        if (it.song) {
            const int n = songPricedIn(it.currency);
            return {row(n), gold ? "Gold Song Purchase" : "Diamond Song Purchase", n, n, songPrice(n)};
        }
        const int j = buttonPricedIn(it.currency);
        return {tile(j), gold ? "Gold Button Purchase" : "Diamond Button Purchase", j, buttonSlot(j),
                buttonPrice(j)};
    }
    void enterWith(const Item& it, int balance) {
        const bool gold = it.currency == Currency::Gold;
        // The other currency stays at 0, so a purchase charged to the wrong balance could not
        // succeed.
        enterSongMenu(gold ? balance : 0, gold ? 0 : balance);
        if (!it.song) openMusicButtons();
    }
};

TEST_F(Purchase, ExactlyTheBalanceBuysTheItemAndLeavesZero) {
    for (const Item& it : kItems) {
        SCOPED_TRACE(it.what);
        resetClassWide();
        const Target t = target(it);
        enterWith(it, t.price);
        tap(t.item + "/Lock Cover");
        ASSERT_TRUE(shown(t.panel));
        EXPECT_EQ(label(t.panel + "/Price"), balanceText(t.price)) << "grouped like every figure";
        // The name has to be read now, because Buy closes the panel and the toast is checked
        // against it.
        const std::string name = label(t.panel + "/Item");
        EXPECT_FALSE(shown("Toast"));
        tap(t.panel + "/Buy");
        EXPECT_TRUE(shown("Toast")) << "the purchase says what it unlocked";
        EXPECT_EQ(label("Toast/Text"), "Unlocked: " + name + (it.song ? "" : " music button"));
        EXPECT_EQ(store().getInt(balanceKey(it.currency)), 0);
        EXPECT_EQ(slot(t.slot), keys::Acik);
        EXPECT_FALSE(shown(t.panel));
        EXPECT_FALSE(shown(t.item + "/Lock Cover"));
        EXPECT_EQ(label(t.item + "/Price"), "0");
        EXPECT_EQ(label(it.currency == Currency::Gold ? "Gold" : "Diamonds"), "0");
        EXPECT_EQ(ringing(Sound::Yes), 1);
        EXPECT_FALSE(shown("Warning Panel"));
    }
}

TEST_F(Purchase, OneShortWarnsAndChangesNothing) {
    for (const Item& it : kItems) {
        SCOPED_TRACE(it.what);
        resetClassWide();
        const Target t = target(it);
        // One unit under the price is the nearest balance that must be refused. At a price of 500
        // the test enters with 499 and expects 499 afterwards.
        enterWith(it, t.price - 1);
        tap(t.item + "/Lock Cover");
        tap(t.panel + "/Buy");
        expectWarning(warningFor(it.currency));
        EXPECT_EQ(ringing(Sound::No), 1);
        EXPECT_FALSE(shown(t.panel));
        EXPECT_EQ(store().getInt(balanceKey(it.currency)), t.price - 1);
        EXPECT_EQ(slot(t.slot), keys::Kapali);
        EXPECT_TRUE(shown(t.item + "/Lock Cover"));
        EXPECT_FALSE(shown("Toast")) << "nothing was unlocked";
    }
}

// A second delivery of the buy click for an item that is already owned: nothing at all happens.
TEST_F(Purchase, BuyingAnOwnedItemChargesNothingAndPlaysNothing) {
    const Item& it = kItems[0];
    const Target t = target(it);
    // Ten times the price leaves nine after the purchase, so a second charge could be paid and
    // would show up in the balance.
    enterWith(it, 10 * t.price);
    tap(t.item + "/Lock Cover");
    tap(t.panel + "/Buy");
    runner().stepSeconds(2);  // the purchase sound has ended
    ASSERT_EQ(slot(t.slot), keys::Acik);
    const int gold = store().getInt(keys::EnYuksekSkor);

    // The panel is gone after the purchase, so the handler is called directly to stand for the
    // late click.
    menu().PanelTextsScoreControls("texts");
    EXPECT_EQ(store().getInt(keys::EnYuksekSkor), gold);
    EXPECT_EQ(ringing(Sound::Yes) + ringing(Sound::No), 0);
}

TEST_F(SongMenuTest, ABoughtSongPassesWithAnyBalanceOfZeroOrMore) {
    const int n = songPricedIn(Currency::Gold);
    enterSongMenu(songPrice(n), 0);
    tap(row(n) + "/Lock Cover");
    tap("Gold Song Purchase/Buy");
    ASSERT_EQ(store().getInt(keys::EnYuksekSkor), 0);
    tap(row(n));
    if (shown("T5")) tap("T5/Close");
    EXPECT_TRUE(shown("Music Button Panel"));
    EXPECT_FALSE(shown("Song List Panel"));
    EXPECT_EQ(SelectMusicController::musicListValue, n);
}

TEST_F(SongMenuTest, ALockedSongWarnsEvenWhenTheBalanceCoversIt) {
    for (Currency c : {Currency::Gold, Currency::Diamonds}) {
        resetClassWide();
        // Both balances are large, so each refusal below comes from the lock and not from a lack
        // of money.
        enterSongMenu(10000000, 10000);
        const int n = songPricedIn(c);
        tap(row(n));
        expectWarning(warningFor(c));
        EXPECT_EQ(ringing(Sound::warning), 1);
        EXPECT_TRUE(shown("Song List Panel"));
        EXPECT_FALSE(shown("Music Button Panel"));
        EXPECT_EQ(store().getInt(keys::EnYuksekSkor), 10000000);
        EXPECT_EQ(slot(n), keys::Kapali);
    }
}

TEST_F(SongMenuTest, ARefusedMusicButtonStillBecomesTheLastAndSelectedOne) {
    enterSongMenu(10000000, 10000);
    openMusicButtons();
    // Button 0 is owned and sets startGame, so the false value further down is the work of the
    // refused press.
    tap(tile(0));
    ASSERT_TRUE(menu().startGame);
    const int j = buttonPricedIn(Currency::Gold);
    tap(tile(j));
    EXPECT_EQ(store().getInt(keys::LastButton), j);
    EXPECT_EQ(MusicMenuController::selectedMusicValue, j);
    EXPECT_FALSE(menu().startGame);
    expectWarning(0);
    EXPECT_EQ(ringing(Sound::No), 1);
    EXPECT_FALSE(object("Start Button").get<ui::Button>()->interactable());
}

// What an owned music button hands to the song game, by its currency.
TEST_F(SongMenuTest, AnOwnedMusicButtonSetsTheBonusesOfItsCurrency) {
    struct Case {
        Currency currency;
        int points, diamonds;  // expected, with v the button's bonus (-1 stands for v)
    };
    // A button with bonus 3 is expected to give a point bonus of 3 and no diamonds when priced in
    // gold, and 1 and 3 when priced in diamonds.
    for (const Case c : {Case{Currency::Gold, -1, 0}, Case{Currency::Diamonds, 1, -1}}) {
        resetClassWide();
        const int j = buttonPricedIn(c.currency);
        const int v = content::musicButtons()[std::size_t(j)].bonus;
        enterSongMenu(10000000, 10000);
        openMusicButtons();
        tap(tile(j) + "/Lock Cover");
        tap(c.currency == Currency::Gold ? "Gold Button Purchase/Buy" : "Diamond Button Purchase/Buy");
        tap(tile(j));
        EXPECT_TRUE(menu().startGame);
        EXPECT_TRUE(shown(tile(j) + "/Chosen"));
        EXPECT_EQ(ReadyMusicGameController::butonPuanBonus, c.points < 0 ? v : c.points);
        EXPECT_EQ(ReadyMusicGameController::butonDiaPuanBonus, c.diamonds < 0 ? v : c.diamonds);
        tap("Start Button");
        settle();
        EXPECT_EQ(sceneIndex(), kSongGameScene);
        EXPECT_EQ(MusicMenuController::selectedMusicValue, j);
    }
}

// The music-button panel opens with a button chosen, on a first visit and after every new song:
// the last one used while it is still owned, else the first owned one. START then plays at once.
TEST_F(SongMenuTest, TheMusicButtonPanelOpensWithTheLastOrFirstOwnedButtonChosen) {
    const int bought = buttonPricedIn(Currency::Gold);
    // Searching from bought + 1 gives a second gold button, which none of the cases buys.
    const int locked = buttonPricedIn(Currency::Gold, bought + 1);
    enum class Way { FirstVisit, LastUsedOwned, LastUsedLocked };
    const struct {
        const char* name;
        Way way;
        int chosen;
    } cases[] = {
        {"first visit", Way::FirstVisit, 0},
        {"the last used, bought", Way::LastUsedOwned, bought},
        {"the last used, locked", Way::LastUsedLocked, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetClassWide();
        enterSongMenu(buttonPrice(bought), 0, [&](Prefs& p) {
            // The key is written straight into the store, because this case needs a last-used
            // button that was not bought.
            if (c.way == Way::LastUsedLocked) p.setInt(keys::LastButton, locked);
        });
        // Choosing the bought button makes it the last used one; going back to the songs lets the
        // panel be opened afresh below.
        if (c.way == Way::LastUsedOwned) {
            openMusicButtons();
            tap(tile(bought) + "/Lock Cover");
            tap("Gold Button Purchase/Buy");
            tap(tile(bought));
            tap("Back Button");
            ASSERT_FALSE(shown("Music Button Panel"));
        }
        // The purchase and the choice above may still be ringing, so the count is compared before
        // and after, not with 0.
        const int yes = ringing(Sound::Yes);
        openMusicButtons();
        EXPECT_EQ(ringing(Sound::Yes), yes) << "chosen quietly";
        EXPECT_TRUE(shown(tile(c.chosen) + "/Chosen"));
        EXPECT_TRUE(object("Start Button").get<ui::Button>()->interactable());
        EXPECT_EQ(ReadyMusicGameController::butonPuanBonus,
                  content::musicButtons()[std::size_t(c.chosen)].bonus);
        tap("Start Button");
        settle();
        ASSERT_EQ(sceneIndex(), kSongGameScene);
        EXPECT_EQ(MusicMenuController::selectedMusicValue, c.chosen);
    }
}

TEST_F(SongMenuTest, FastStartIsNotUsableBeforeTheSecondTutorialWasClosed) {
    enterSongMenu(0, 0);
    EXPECT_FALSE(object("Fast Start Button").get<ui::Button>()->interactable());
    tap("Fast Start Button");
    settle();
    EXPECT_EQ(sceneIndex(), kSongMenuScene);
}

// The fast start repeats the last song and button, and loads the song game whatever the checks
// said; a refused last song is not the one played, and the bonuses change only for an owned music
// button.
TEST_F(SongMenuTest, FastStartLoadsTheSongGameEvenWhenTheLastChoiceIsRefused) {
    struct Case {
        const char* what;
        int song, button;
        bool owned;
    };
    const int lockedSong = songPricedIn(Currency::Gold), lockedButton = buttonPricedIn(Currency::Gold);
    for (const Case c : {Case{"owned", 0, 0, true}, Case{"locked", lockedSong, lockedButton, false}}) {
        SCOPED_TRACE(c.what);
        resetClassWide();
        // Marker values that button 0 does not produce, as it gives 2 and 0. Finding 7 and 8 at
        // the end shows that nothing wrote the bonuses. They are set after resetClassWide() so
        // that the reset cannot wipe them.
        ReadyMusicGameController::butonPuanBonus = 7;
        ReadyMusicGameController::butonDiaPuanBonus = 8;
        enterSongMenu(0, 0, [&](Prefs& p) {
            // T5 counts as closed, which is what makes the fast start usable.
            p.setInt(keys::T5, 1);
            p.setInt(keys::LastMusic, c.song);
            p.setInt(keys::LastButton, c.button);
        });
        ASSERT_TRUE(object("Fast Start Button").get<ui::Button>()->interactable());
        tap("Fast Start Button");
        settle();
        EXPECT_EQ(sceneIndex(), kSongGameScene);
        // A refused song falls back to 0, but a refused button remains the selected one: with
        // locked song 3 and locked button 2 the game starts with 0 and 2.
        EXPECT_EQ(SelectMusicController::musicListValue, c.owned ? c.song : 0);
        EXPECT_EQ(MusicMenuController::selectedMusicValue, c.button);
        EXPECT_EQ(ReadyMusicGameController::butonPuanBonus, c.owned ? 2 : 7);
        EXPECT_EQ(ReadyMusicGameController::butonDiaPuanBonus, c.owned ? 0 : 8);
    }
}

// A damaged or edited store may name a last song or button that the lists do not have: the fast
// start then plays the first song with the first button, as for missing keys.
TEST_F(SongMenuTest, FastStartTakesAStoredIndexOutsideTheListsAsTheFirst) {
    const int M = songCount(), B = int(content::musicButtons().size());
    struct Case {
        const char* what;
        int song, button;
    };
    // Valid songs are 0 to M - 1 and valid buttons 0 to B - 1, so B is the first button number
    // past the end. Each case spoils one key and leaves the other at 0, so the two checks are
    // tried apart.
    for (const Case c : {Case{"song past the list", M + 7, 0}, Case{"negative song", -1, 0},
                         Case{"button past the list", 0, B}, Case{"negative button", 0, -3}}) {
        SCOPED_TRACE(c.what);
        resetClassWide();
        enterSongMenu(0, 0, [&](Prefs& p) {
            p.setInt(keys::T5, 1);
            p.setInt(keys::LastMusic, c.song);
            p.setInt(keys::LastButton, c.button);
        });
        tap("Fast Start Button");
        settle();
        EXPECT_EQ(sceneIndex(), kSongGameScene);
        EXPECT_EQ(SelectMusicController::musicListValue, 0);
        EXPECT_EQ(SelectMusicController::rpm, content::songs()[0].rpm);
        EXPECT_EQ(MusicMenuController::selectedMusicValue, 0);
        // The stored numbers are corrected as well, so the next fast start finds 0 instead of the
        // bad index.
        EXPECT_EQ(store().getInt(keys::LastMusic), 0);
        EXPECT_EQ(store().getInt(keys::LastButton), 0);
    }
}

TEST_F(SongMenuTest, ReadyFromTheHitSoundsWithNoSongChosenTakesSongZero) {
    enterSongMenu(0, 0);
    // An rpm of 0 means that no song was chosen yet, the starting state this test is about.
    ASSERT_EQ(SelectMusicController::rpm, 0.f);
    tap("Sounds Button");
    ASSERT_TRUE(shown("Hit Sound Panel"));
    ASSERT_TRUE(shown("BeatTutorial"));
    tap("BeatTutorial/Bubble/Close");
    EXPECT_TRUE(store().hasKey(keys::BeatTutorial));
    tap("Hit Sound Panel/Next");
    EXPECT_EQ(SelectMusicController::musicListValue, 0);
    EXPECT_EQ(SelectMusicController::rpm, content::songs()[0].rpm);
    EXPECT_EQ(menu().pointType, MusicMenuController::kGold);
    EXPECT_TRUE(store().hasKey(keys::LastMusic));
    EXPECT_FALSE(shown("Hit Sound Panel"));
    EXPECT_FALSE(shown("Song List Panel"));
    EXPECT_TRUE(shown("Music Button Panel"));
}

// No control of this scene carries the checked way into the hit-sound panel; the menu keeps it
// for whoever binds it.
TEST_F(SongMenuTest, TheCheckedHitSoundEntryRefusesALockedSongAndTogglesForAnOwnedOne) {
    enterSongMenu(10000000, 0);
    menu().OnClickSelectGoldDia(MusicMenuController::kGold);
    menu().OnClickSelectedBeat(songPricedIn(Currency::Gold));
    expectWarning(0);
    EXPECT_FALSE(shown("Hit Sound Panel"));
    // Song 0 is owned, so the call opens the panel, and the same call again closes it.
    menu().OnClickSelectedBeat(0);
    EXPECT_TRUE(shown("Hit Sound Panel"));
    EXPECT_TRUE(shown("BeatTutorial"));
    menu().OnClickSelectedBeat(0);
    EXPECT_FALSE(shown("Hit Sound Panel"));
}

TEST_F(SongMenuTest, TheTutorialsShowUntilClosedOnce) {
    enterSongMenu(0, 0);
    EXPECT_EQ(store().getInt(keys::T4), 1);
    tap(row(0));
    ASSERT_TRUE(shown("T5"));
    EXPECT_TRUE(shown("TMain"));
    tap("T5/Close");
    EXPECT_FALSE(shown("TMain"));
    EXPECT_EQ(store().getInt(keys::T5), 1);

    tap("Back Button");
    tap(row(0));
    EXPECT_FALSE(shown("T5"));
    tap("Home Button");
    settle();
    tap("Songs Button");
    settle();
    EXPECT_FALSE(shown("T4"));
    // Closing T5 in the earlier visit is what makes the fast start usable now.
    EXPECT_TRUE(object("Fast Start Button").get<ui::Button>()->interactable());
}

// Scene changes remake the menu's parts and keep the class-wide choices.
TEST_F(SongMenuTest, ComingBackRemakesTheMenuAndKeepsTheChoices) {
    enterSongMenu(0, 0);
    tap(row(0));
    tap("T5/Close");
    // Kept for the comparison below. After Home its object is gone, so the pointer must not be
    // followed any more.
    MusicMenuController* first = MusicMenuController::InstanceMusicMenu;
    ASSERT_EQ(first, &menu());
    tap("Home Button");
    settle();
    EXPECT_EQ(MusicMenuController::InstanceMusicMenu, nullptr) << "a menu that is gone is not live";
    tap("Songs Button");
    settle();
    EXPECT_EQ(MusicMenuController::InstanceMusicMenu, &menu());
    EXPECT_EQ(SelectMusicController::musicListValue, 0);
    EXPECT_EQ(SelectMusicController::rpm, content::songs()[0].rpm);
    // musicListValue and rpm above outlive the menu; these two are back at the values of a fresh
    // menu.
    EXPECT_EQ(chooser().isSelectedNumber, 999);
    EXPECT_FALSE(menu().startGame);
}

// A refused song leaves no trace that a later way into the song game could pick up: neither the
// START button after SOUNDS -> NEXT nor the quick play plays it, and "LastMusic" keeps the song
// started last.
TEST_F(SongMenuTest, ARefusedSongIsNeverTheOnePlayed) {
    enum class Way { SoundsNextStart, QuickPlay };
    for (const Way way : {Way::SoundsNextStart, Way::QuickPlay}) {
        SCOPED_TRACE(way == Way::QuickPlay ? "quick play" : "sounds, next, start");
        resetClassWide();
        const int locked = songPricedIn(Currency::Gold);
        // T5 makes the fast start usable, BeatTutorial keeps its bubble away from the hit-sound
        // panel, and LastMusic names an owned song for the quick play to repeat.
        enterSongMenu(0, 0, [](Prefs& p) {
            p.setInt(keys::T5, 1);
            p.setInt(keys::BeatTutorial, 1);
            p.setInt(keys::LastMusic, 0);
        });
        tap(row(locked));
        expectWarning(0);
        EXPECT_EQ(store().getInt(keys::LastMusic), 0);
        // Checked before either way is taken, since both may set the value anew and so hide a
        // leftover.
        EXPECT_NE(SelectMusicController::musicListValue, locked);
        tap("Warning Panel/Close");
        if (way == Way::SoundsNextStart) {
            tap("Sounds Button");
            tap("Hit Sound Panel/Next");
            ASSERT_TRUE(shown("Music Button Panel"));
            tap(tile(0));
            tap("Start Button");
        } else {
            tap("Fast Start Button");
        }
        settle();
        ASSERT_EQ(sceneIndex(), kSongGameScene);
        EXPECT_EQ(SelectMusicController::musicListValue, 0);
        EXPECT_EQ(SelectMusicController::rpm, content::songs()[0].rpm);
        EXPECT_EQ(store().getInt(keys::LastMusic), 0);
    }
}

// The music-button panel shows what the store holds however it is reached: a button bought on an
// earlier visit is open again after SOUNDS -> NEXT and after the advert's way in.
TEST_F(SongMenuTest, TheMusicButtonPanelShowsBoughtButtonsEveryWayIn) {
    enum class Way { SoundsNext, Advert };
    const int j = buttonPricedIn(Currency::Gold);
    for (const Way way : {Way::SoundsNext, Way::Advert}) {
        SCOPED_TRACE(way == Way::Advert ? "advert" : "sounds, next");
        resetClassWide();
        // The gold covers this one button exactly, so a balance of 0 shows later that it was
        // bought and paid for.
        enterSongMenu(buttonPrice(j), 0, [](Prefs& p) { p.setInt(keys::BeatTutorial, 1); });
        openMusicButtons();
        tap(tile(j) + "/Lock Cover");
        tap("Gold Button Purchase/Buy");
        ASSERT_EQ(slot(buttonSlot(j)), keys::Acik);
        ASSERT_EQ(store().getInt(keys::EnYuksekSkor), 0);
        // A new visit of the menu, with a song chosen earlier in this launch.
        tap("Back Button");
        tap("Home Button");
        settle();
        tap("Songs Button");
        settle();
        ASSERT_EQ(sceneIndex(), kSongMenuScene);
        // The song choice is class-wide and must have survived the visit to the main menu; with
        // rpm at 0 the Next path would take song 0 as a new choice instead.
        ASSERT_NE(SelectMusicController::rpm, 0.f);
        if (way == Way::SoundsNext) {
            tap("Sounds Button");
            tap("Hit Sound Panel/Next");
        } else {
            MusicMenuController::InstanceMusicMenu->OnClickADSMusicController();
            runner().step();
        }
        ASSERT_TRUE(shown("Music Button Panel"));
        // The open tile has to come from the store, as this menu object did not see the purchase.
        EXPECT_FALSE(shown(tile(j) + "/Lock Cover"));
        tap(tile(j));
        EXPECT_FALSE(shown("Warning Panel"));
        EXPECT_TRUE(menu().startGame);
    }
}

TEST_F(SongMenuTest, AdvertEntryPointsGrantOneUseWithoutUnlocking) {
    enterSongMenu(0, 0);
    const int j = buttonPricedIn(Currency::Gold);
    MusicMenuController::InstanceMusicMenu->OnClickADSMusicController();
    EXPECT_TRUE(shown("Music Button Panel"));
    EXPECT_FALSE(shown("Song List Panel"));
    MusicMenuController::InstanceMusicMenu->OnClickADSMusicButtonController(j);
    EXPECT_EQ(MusicMenuController::selectedMusicValue, j);
    // Both bonuses are 2 here, unlike the ordinary press, where a gold button gives its own bonus
    // in points and 0 diamonds.
    EXPECT_EQ(ReadyMusicGameController::butonPuanBonus, 2);
    EXPECT_EQ(ReadyMusicGameController::butonDiaPuanBonus, 2);
    // The slot stays closed, so the next ordinary press of this button is refused again.
    EXPECT_EQ(slot(buttonSlot(j)), keys::Kapali);
    EXPECT_EQ(ringing(Sound::Yes), 1);
}

}  // namespace
}  // namespace tf::test
