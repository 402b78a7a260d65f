/*
 * Runs the instrument menu: buying, choosing and starting a game. A tap first stores its currency
 * in pointType, and the taps after it read that through currency(); with no currency set, nothing
 * is bought and no note panel opens from SelectedButtonController. Prices come from the label
 * texts through priceOf, while ownership and balances live in the preferences. After a purchase
 * ScoreTextsController refreshes the labels from there. Both game buttons go through HelperMethod,
 * which sets the other classes' static settings before it opens the scene.
 */
#include "melody/nota_olusturmali_menu_controller.h"

#include <charconv>
#include <climits>
#include <cstdint>

#include "melody/move_control.h"
#include "melody/on_click_create_note.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/ui/ui.h"
#include "progress/balance.h"
#include "progress/first_run_values.h"
#include "progress/keys.h"
#include "progress/loading_controller.h"
#include "progress/scene_controller.h"
#include "progress/sound_manager.h"
#include "progress/warning_panel_controller.h"
#include "songgame/ready_music_game_controller.h"

namespace tf {

namespace {
// selectedValue outlives any one menu object, so its starting value is restored by a class-wide
// reset.
const bool registered = registerClassWideReset([] { NotaOlusturmaliMenuController::selectedValue = 0; });

constexpr float kVolume = 0.25f;
// These two are compared with the text that a tap passes to OnClickSelectGoldDia and must match it
// exactly; other text means no currency.
constexpr const char* kGold = "EnYuksekSkor";
constexpr const char* kDiamonds = "DiaSkor";
constexpr int kGoldWarning = 0;
constexpr int kDiamondWarning = 1;
constexpr int kMainMenuScene = 0;
constexpr int kScoredMelodyScene = 3;
constexpr int kFreeMelodyScene = 4;

void setActive(GameObject* o, bool on) {
    if (o) o->setActive(on);
}
void toggleInteractable(ui::Button* b) {
    if (b) b->setInteractable(!b->interactable());
}
// Only a stored Yes counts as owned. Buying in turn asks for a stored No, so an instrument with
// neither can be neither used nor bought.
bool owned(int instrument) { return prefs().getString(keys::menu1Ens(instrument)) == keys::Yes; }
template <class T>
bool inRange(const std::vector<T>& v, int i) {
    return i >= 0 && i < int(v.size());
}
}  // namespace

void NotaOlusturmaliMenuController::remap(const CloneMap& m) {
    m(_loadingController);
    // The loop takes the addresses of the members so that the map can rewrite the pointers
    // themselves, not copies of them.
    for (GameObject** p : {&selectEnsturmanPanel, &selectNotePanel, &getGoldPanel, &getDiaPanel,
                           &warningPanel, &TMain, &T1, &T2, &T3})
        m(*p);
    for (auto*& t : ensturmanTexts) m(t);
    m(iconImage);
    m(highTextInfo);
    m(diaTextInfo);
    m(listLoadButton);
    m(listNoteButton);
    m(backButton);
    m(mainNoteIconBG);
    m(noteListBG);
}

NotaOlusturmaliMenuController::Currency NotaOlusturmaliMenuController::currency() const {
    if (pointType == kGold) return Currency::Gold;
    if (pointType == kDiamonds) return Currency::Diamonds;
    return Currency::None;
}

// The price is whatever the label says; an owned instrument's label reads "0". A label that is no
// number (a scene mistake) prices the instrument out of reach rather than making it free.
int NotaOlusturmaliMenuController::priceOf(int instrument) const {
    // A missing label is priced like an unreadable one: a balance of 500 falls far short of
    // INT_MAX, so the purchase is refused.
    if (!inRange(ensturmanTexts, instrument) || !ensturmanTexts[std::size_t(instrument)]) return INT_MAX;
    const std::string& s = ensturmanTexts[std::size_t(instrument)]->text;
    const std::optional<int> value = parseBalanceText(s);  // "1,500" as every figure is shown
    if (!value) {
        Log::error("Instrument " + std::to_string(instrument) + " has no price: '" + s + "'");
        return INT_MAX;
    }
    return *value;
}

void NotaOlusturmaliMenuController::showBalances() {
    if (highTextInfo) highTextInfo->text = balanceText(prefs().getInt(keys::EnYuksekSkor));
    if (diaTextInfo) diaTextInfo->text = balanceText(prefs().getInt(keys::diaSkor));
}

void NotaOlusturmaliMenuController::awake() {
    showBalances();
    // The first tutorial step is shown as long as no T1 entry is stored.
    if (!prefs().hasKey(keys::T1)) {
        setActive(TMain, true);
        setActive(T1, true);
    }
    // An install whose first launch never reached this menu would otherwise own nothing and be
    // able to buy nothing.
    EnsureMenu1EnsFamily(int(ensturmanTexts.size()));
    // Must follow the line above, because refreshing the labels reads the ownership entries.
    EnstrumanTextsScoreControls();
}

void NotaOlusturmaliMenuController::OnClickSelectGoldDia(std::string point) { pointType = std::move(point); }

// Handles a tap on a locked instrument: it records the instrument and opens the purchase panel of
// the current currency. Nothing is paid yet; PanelScoreControls does that later, using the
// selectedValue set here.
void NotaOlusturmaliMenuController::ReceptionPanel(int ensturmenID) {
    SoundManager::PlaySound(Sound::locked, kVolume);
    selectedValue = ensturmenID;
    if (currency() == Currency::Gold) setActive(getGoldPanel, true);
    if (currency() == Currency::Diamonds) setActive(getDiaPanel, true);
}

void NotaOlusturmaliMenuController::PanelTextControls(std::string panelString) {
    if (panelString == "ensturmanTexts") PanelScoreControls();
}

void NotaOlusturmaliMenuController::PanelScoreControls() {
    const Currency cur = currency();
    if (cur == Currency::None) return;
    const int price = priceOf(selectedValue);
    const char* balanceKey = cur == Currency::Gold ? keys::EnYuksekSkor : keys::diaSkor;
    GameObject* purchasePanel = cur == Currency::Gold ? getGoldPanel : getDiaPanel;
    const int balance = prefs().getInt(balanceKey);
    const std::string ownership = prefs().getString(keys::menu1Ens(selectedValue));

    // Subtracts in 64 bits, since a negative balance less a price of INT_MAX can leave the range
    // of int. An exact amount is enough: 1500 for a price of 1500 leaves 0.
    if (std::int64_t(balance) - price < 0) {
        setActive(purchasePanel, false);
        WarningPanelController::warningId = cur == Currency::Gold ? kGoldWarning : kDiamondWarning;
        SoundManager::PlaySound(Sound::No, kVolume);
        setActive(warningPanel, true);
        return;
    }
    // Only an entry of No can be bought, so a repeated tap on an owned instrument takes no money.
    if (ownership != keys::No) return;

    SoundManager::PlaySound(Sound::Yes, kVolume);
    {
        // The payment and the ownership belong together and are written under one batch, which the
        // inner braces end before the labels are refreshed. A price of 300 on a balance of 1000
        // stores 700 and Yes.
        auto purchase = prefs().batch();
        prefs().setInt(balanceKey, saturatingAdd(balance, -std::int64_t(price)));
        prefs().setString(keys::menu1Ens(selectedValue), keys::Yes);
    }
    // Hides the lock cover of the instrument just bought and sets its label to "0", which priceOf
    // then reads as its price.
    ScoreTextsController(ensturmanTexts, 0);
    ui::Text* label = cur == Currency::Gold ? highTextInfo : diaTextInfo;
    if (label) label->text = balanceText(prefs().getInt(balanceKey));
    if (purchasePanel && purchasePanel->activeSelf()) purchasePanel->setActive(false);
}

void NotaOlusturmaliMenuController::SelectedButtonController(int button) {
    SoundManager::PlaySound(Sound::OnClick, kVolume);
    selectedValue = button;
    const int price = priceOf(button);
    const int gold = prefs().getInt(keys::EnYuksekSkor);
    const int diamonds = prefs().getInt(keys::diaSkor);
    const bool isOwned = owned(button);
    // Until a T2 entry is stored, a tap moves the tutorial from its first step to the second. This
    // comes before the ownership test, so a refused tap moves it on as well.
    if (!prefs().hasKey(keys::T2)) {
        setActive(TMain, true);
        setActive(T1, false);
        setActive(T2, true);
    }
    const Currency cur = currency();
    if (cur == Currency::None) return;
    const int balance = cur == Currency::Gold ? gold : diamonds;
    // An owned instrument's label reads "0", so a balance of 0 is enough to use it. One that is
    // not owned is refused even if the player could pay: a balance of 5000 against a price of 1500
    // still brings the warning.
    if (!(price <= balance && isOwned)) {
        WarningPanelController::warningId = cur == Currency::Gold ? kGoldWarning : kDiamondWarning;
        SoundManager::PlaySound(Sound::warning, kVolume);
        setActive(warningPanel, true);
        return;
    }
    setActive(selectEnsturmanPanel, false);
    setActive(selectNotePanel, true);
    ChangeImageController(button);
    // An instrument with no entry in puanList gets a bonus of 1.
    const int bonus = inRange(puanList, button) ? puanList[std::size_t(button)] : 1;
    // The bonus goes to the chosen currency only. With a bonus of 3, gold sets the pair to 3 and
    // 0, and diamonds set it to 1 and 3.
    if (cur == Currency::Gold) {
        ReadyMusicGameController::butonPuanBonus = bonus;
        ReadyMusicGameController::butonDiaPuanBonus = 0;
    } else {
        ReadyMusicGameController::butonPuanBonus = 1;
        ReadyMusicGameController::butonDiaPuanBonus = bonus;
    }
    if (warningPanel && warningPanel->activeSelf()) warningPanel->setActive(false);
}

// Opens the note panel without looking at price, ownership or currency, and sets both bonuses to
// 2.
void NotaOlusturmaliMenuController::OnClickADSSelectedController(int button) {
    selectedValue = button;
    ChangeImageController(button);
    ReadyMusicGameController::butonPuanBonus = 2;
    ReadyMusicGameController::butonDiaPuanBonus = 2;
    setActive(selectEnsturmanPanel, false);
    setActive(selectNotePanel, true);
}

void NotaOlusturmaliMenuController::ChangeImageController(int value) {
    if (iconImage && inRange(mainIconImage, value)) iconImage->sprite = mainIconImage[std::size_t(value)];
}

void NotaOlusturmaliMenuController::EnstrumanTextsScoreControls() {
    // The two calls differ on a first start: the first one only makes sure the ownership entries
    // exist and clears the flag, and the second one then updates the labels. Otherwise the second
    // call repeats the first and changes nothing more.
    ScoreTextsController(ensturmanTexts, 0);
    ScoreTextsController(ensturmanTexts, 0);
}

void NotaOlusturmaliMenuController::ScoreTextsController(std::vector<ui::Text*>& txt, int /*score*/) {
    if (SceneController::firstGame1Start) {
        // Only a family with no entries is written: what the player bought stays bought.
        EnsureMenu1EnsFamily(int(txt.size()));
        SceneController::firstGame1Start = false;
        return;
    }
    for (int i = 0; i < int(txt.size()); ++i) {
        ui::Text* label = txt[std::size_t(i)];
        // Labels of instruments not owned keep their text, since that text is their price.
        if (!label || !owned(i)) continue;
        // The parent is the lock cover, so the label is hidden along with it. Its text still
        // matters, because priceOf goes on reading it.
        setActive(label->gameObject().parent(), false);
        label->text = "0";
    }
}

void NotaOlusturmaliMenuController::OnClickPanelController(GameObject* panel) {
    SoundManager::PlaySound(Sound::OnClick, kVolume);
    if (!panel) return;
    panel->setActive(!panel->activeSelf());
    // Read after the toggle, so it describes the new state: the back button works only while the
    // panel is closed.
    const bool hidden = !panel->activeSelf();
    if (panel->name == "List Control Panel") {
        // The list buttons are flipped, not set, so button and panel must start in matching
        // states.
        toggleInteractable(listNoteButton);
    } else if (panel->name == "Note List Panel") {
        toggleInteractable(listLoadButton);
        if (backButton) backButton->setInteractable(hidden);
    } else if (panel->name == "Select Game Mode") {
        if (backButton) backButton->setInteractable(hidden);
    }
}

void NotaOlusturmaliMenuController::OnClickBackButton() {
    SoundManager::PlaySound(Sound::OnClick, kVolume);
    setActive(selectEnsturmanPanel, true);
    setActive(selectNotePanel, false);
}

void NotaOlusturmaliMenuController::OnClickHomeButton() {
    if (_loadingController) _loadingController->OpenScene(kMainMenuScene);
}

void NotaOlusturmaliMenuController::OnClickChangeNoteIconsImage() {
    SoundManager::PlaySound(Sound::OnClick, kVolume);
    // The parity of the tap count picks the picture: the first tap, at count 0, shows image1 and
    // the second shows image2.
    if (mainNoteIconBG) mainNoteIconBG->sprite = tiklanma_sayisi % 2 == 0 ? image1 : image2;
    tiklanma_sayisi += 1;
}

void NotaOlusturmaliMenuController::OnClickCreateNoteGameTime() {
    HelperMethod(true, kScoredMelodyScene);
    OnClickCreateNote::isLoseGameScene = true;
}

void NotaOlusturmaliMenuController::OnClickCreateNoteGameUnTime() { HelperMethod(false, kFreeMelodyScene); }

// Everything is set before OpenScene so that the new scene starts with it. The flag switches timed
// play and losing together, and the time scale returns to 1 so that an earlier pause does not
// carry over. Speed 2 makes the tiles fall at 3 units per second.
void NotaOlusturmaliMenuController::HelperMethod(bool active, int gameScene) {
    SoundManager::PlaySound(Sound::OnClick, kVolume);
    if (Time::timeScale() != 1) Time::setTimeScale(1);
    ReadyMusicGameController::isTimeActive = active;
    OnClickCreateNote::isLoseGameScene = active;
    ReadyMusicGameController::isReadyGame = false;
    MoveControl::speed = 2;
    if (_loadingController) _loadingController->OpenScene(gameScene);
}

void NotaOlusturmaliMenuController::OnClickNoteListForward() {
    SoundManager::PlaySound(Sound::OnClick, kVolume);
    // With no sprites the wrap below would give index -1, so an empty list ends here.
    if (notes.empty()) return;
    selectValue -= 1;
    // Going below the first wraps to the last: with 4 sprites, 0 becomes -1 and then 3.
    if (selectValue < 0) selectValue = int(notes.size()) - 1;
    if (noteListBG) noteListBG->sprite = notes[std::size_t(selectValue)];
}

void NotaOlusturmaliMenuController::OnClickNoteListPrev() {
    SoundManager::PlaySound(Sound::OnClick, kVolume);
    if (notes.empty()) return;
    selectValue += 1;
    // The same wrap the other way: with 4 sprites, 3 becomes 4 and then 0.
    if (selectValue > int(notes.size()) - 1) selectValue = 0;
    if (noteListBG) noteListBG->sprite = notes[std::size_t(selectValue)];
}

}  // namespace tf
