#include "songmenu/music_menu_controller.h"

#include <charconv>

#include "platform/core/log.h"
#include "platform/core/services.h"
#include "progress/balance.h"
#include "progress/first_run_values.h"
#include "progress/keys.h"
#include "progress/loading_controller.h"
#include "progress/scene_controller.h"
#include "progress/sound_manager.h"
#include "progress/warning_panel_controller.h"
#include "songgame/ready_music_game_controller.h"
#include "songmenu/select_music_controller.h"
#include "tiles/score_manager.h"

namespace tf {

namespace {

// The statics outlive any one menu object, so a reset has to put them back explicitly; a static
// added to the class belongs in this list too.
const bool registered = registerClassWideReset([] {
    MusicMenuController::InstanceMusicMenu = nullptr;
    MusicMenuController::musicValue = 0;
    MusicMenuController::selectedMusicValue = 0;
    MusicMenuController::selectIndexNumber = 0;
});

constexpr float kVolume = 0.25f;
constexpr int kSongGameScene = 5;
constexpr int kMainMenuScene = 0;

// Prices are whatever the label says, written as every figure is ("1,500"); an unlocked item's
// label reads "0".
int priceOf(const ui::Text& label) { return parseBalanceText(label.text).value_or(0); }

void show(GameObject* panel) {
    if (panel) panel->setActive(true);
}
void hideIfShowing(GameObject* panel) {
    if (panel && panel->activeSelf()) panel->setActive(false);
}
void toggle(GameObject* panel) {
    if (panel) panel->setActive(!panel->activeSelf());
}
bool owned(int slot) { return prefs().getString(keys::med(slot)) == keys::Acik; }

}  // namespace

void MusicMenuController::remap(const CloneMap& m) {
    m(_selectMusicController);
    m(_loadingController);
    for (GameObject** p :
         {&startMenuPanel, &selectBeatSoundPanel, &selectButtonPanel, &getGoldMusic, &getDiaMusic,
          &getGoldButton, &getDiaButton, &warningControlsPanel, &TMain, &T4, &T5, &BeatTutorial})
        m(*p);
    for (auto*& t : buttonTexts) m(t);
    for (auto*& t : musicTexts) m(t);
    m(highTextInfo);
    m(diaTextInfo);
    m(fastButtons);
}

MusicMenuController::Currency MusicMenuController::currency() const {
    if (pointType == kGold) return Currency::Gold;
    if (pointType == kDiamonds) return Currency::Diamonds;
    return Currency::None;
}

bool MusicMenuController::passesCheck(const ui::Text& priceLabel, int slot) const {
    // None would be compared with the diamonds here, which is why the callers return on None
    // first. An unlocked label reads "0", so at a balance of 120 it passes, while a locked item
    // priced 100 is affordable but fails on owned().
    const int balance =
        currency() == Currency::Gold ? prefs().getInt(keys::EnYuksekSkor) : prefs().getInt(keys::diaSkor);
    return priceOf(priceLabel) <= balance && owned(slot);
}

void MusicMenuController::refuse(int warningId, GameObject* panelToHide, bool playNo) {
    hideIfShowing(panelToHide);
    // Stored before the warning panel is activated, so the id is already in place when the panel
    // appears.
    WarningPanelController::warningId = warningId;
    SoundManager::PlaySound(playNo ? Sound::No : Sound::warning, kVolume);
    show(warningControlsPanel);
}

void MusicMenuController::showBalances() {
    if (highTextInfo) highTextInfo->text = balanceText(prefs().getInt(keys::EnYuksekSkor));
    if (diaTextInfo) diaTextInfo->text = balanceText(prefs().getInt(keys::diaSkor));
}

// ---- entering and leaving ---------------------------------------------------------------------

void MusicMenuController::awake() {
    // The first menu to wake keeps the instance; onDestroy clears it only for that same object, so
    // a second menu going away does not drop it.
    if (!InstanceMusicMenu) InstanceMusicMenu = this;
    showBalances();
    if (prefs().getInt(keys::T4) != 1) {
        show(TMain);
        show(T4);
    }
    // A first launch that only ever reached the melody maker left no slots behind: without them
    // nothing here could be chosen or bought.
    EnsureMedFamily(M(), B());
    MusicTextsScoreControls();
    startGame = false;
    if (!prefs().hasKey(keys::T5) && fastButtons) fastButtons->setInteractable(false);
    // Cleared first, so that the list holds just the menu's default sounds and does not grow each
    // time a menu wakes.
    ScoreManager::hitClipsList.clear();
    ScoreManager::hitClipsList.insert(ScoreManager::hitClipsList.end(), audioClipsList.begin(),
                                      audioClipsList.end());
}

void MusicMenuController::onDestroy() {
    if (InstanceMusicMenu == this) InstanceMusicMenu = nullptr;
}

// ---- lists ------------------------------------------------------------------------------------

// Twice: on a first start the first pass only writes the slots and the second draws.
void MusicMenuController::MusicTextsScoreControls() {
    TextsScoreFunctions(musicTexts, "texts");
    TextsScoreFunctions(musicTexts, "texts");
}

void MusicMenuController::ButtonTextsScoreControls() {
    TextsScoreFunctions(buttonTexts, "butonTexts");
    TextsScoreFunctions(buttonTexts, "butonTexts");
}

// Draws one list from the store: an owned item loses its lock cover and its label becomes "0",
// which lets it pass later price checks. Running it again changes nothing further. The list is
// recognised by its address, so callers must pass the member itself, not a copy.
void MusicMenuController::TextsScoreFunctions(std::vector<ui::Text*>& list, const std::string& /*text*/) {
    const bool songs = &list == &musicTexts;
    if (songs) selectIndexNumber = 0;
    if (&list == &buttonTexts) selectIndexNumber = B();
    if (SceneController::firstStart) {
        // Only a family with no entries is written: what the player bought stays bought.
        EnsureMedFamily(M(), B());
        SceneController::firstStart = false;
        return;
    }
    auto unlock = [](ui::Text* label) {
        if (GameObject* cover = label->gameObject().parent()) cover->setActive(false);
        label->text = "0";
    };
    if (songs) {
        for (int n = 0; n < M(); ++n)
            if (owned(n)) unlock(musicTexts[std::size_t(n)]);
    } else {
        // Music button 0 (slot M + 1) keeps the price its label was given.
        for (int s = M() + 2; s <= M() + B(); ++s)
            if (owned(s)) unlock(buttonTexts[std::size_t(s - B())]);
    }
}

// ---- choosing ---------------------------------------------------------------------------------

void MusicMenuController::OnClickSelectGoldDia(std::string type) { pointType = std::move(type); }

void MusicMenuController::MenuMusicTextControls(int n) {
    if (prefs().getInt(keys::T5) != 1) {
        show(TMain);
        show(T5);
        prefs().setInt(keys::oyun1menu, 1);
    }
    const Currency c = currency();
    if (c == Currency::None) return;
    if (!passesCheck(*musicTexts[std::size_t(n)], n)) {
        refuse(c == Currency::Gold ? 0 : 1, c == Currency::Gold ? getGoldMusic : getDiaMusic, false);
        return;
    }
    // Only a song that passed becomes the chosen one and "LastMusic": a refused tap must leave
    // nothing behind that START or the quick play could pick up.
    if (_selectMusicController) _selectMusicController->OnClickSelectedGameMusic(n);
    hideIfShowing(startMenuPanel);
    show(selectButtonPanel);
    ButtonTextsScoreControls();
    PreselectMusicButton();
    hideIfShowing(warningControlsPanel);
}

void MusicMenuController::ButtonTextsControls(int j) {
    // Before any check: a refused button still becomes the last and the selected one.
    prefs().setInt(keys::LastButton, j);
    selectedMusicValue = j;
    // Remembered for ButtonBonusSetValue, which receives a bonus but no button index.
    buttonTextValue = j;
    const Currency c = currency();
    if (c == Currency::None) return;
    // Button slots follow the songs and the spare entry: with 3 songs, button 2 is slot 6.
    if (!passesCheck(*buttonTexts[std::size_t(j)], M() + 1 + j)) {
        startGame = false;
        refuse(c == Currency::Gold ? 0 : 1, c == Currency::Gold ? getGoldButton : getDiaButton, true);
        return;
    }
    SoundManager::PlaySound(Sound::Yes, kVolume);
    hideIfShowing(warningControlsPanel);
    startGame = true;
}

// Chosen as a tap on the tile would choose it, without the tap's sound: the player hears nothing
// they did not do, and sees the button's check mark.
void MusicMenuController::PreselectMusicButton() {
    if (B() == 0 || int(buttonCurrencies.size()) < B() || int(buttonBonuses.size()) < B()) return;
    int j = prefs().getInt(keys::LastButton);
    if (j < 0 || j >= B() || !owned(M() + 1 + j)) {
        j = 0;
        while (j < B() && !owned(M() + 1 + j)) ++j;
        if (j == B()) return;
    }
    pointType = buttonCurrencies[std::size_t(j)];
    if (!passesCheck(*buttonTexts[std::size_t(j)], M() + 1 + j)) return;
    selectedMusicValue = j;
    buttonTextValue = j;
    startGame = true;
    ButtonBonusSetValue(buttonBonuses[std::size_t(j)]);
}

// Works on the button last passed to ButtonTextsControls. Both bonuses are written, so nothing
// lingers from an earlier choice: a value of 3 gives 3 and 0 for gold, 1 and 3 for diamonds. A
// locked button leaves both as they were.
void MusicMenuController::ButtonBonusSetValue(int value) {
    if (!owned(M() + 1 + buttonTextValue)) return;
    switch (currency()) {
        case Currency::Gold:
            ReadyMusicGameController::butonPuanBonus = value;
            ReadyMusicGameController::butonDiaPuanBonus = 0;
            break;
        case Currency::Diamonds:
            ReadyMusicGameController::butonPuanBonus = 1;
            ReadyMusicGameController::butonDiaPuanBonus = value;
            break;
        case Currency::None:
            break;
    }
}

// ---- buying -----------------------------------------------------------------------------------

void MusicMenuController::MusicController(int slot) {
    SoundManager::PlaySound(Sound::locked, kVolume);
    // Set before the panel is shown, because PurchasePanelInfo::onEnable reads the slot as the
    // panel opens.
    musicValue = slot;
    const Currency c = currency();
    if (c != Currency::None) show(c == Currency::Gold ? getGoldMusic : getDiaMusic);
}

void MusicMenuController::ButtonController(int slot) {
    musicValue = slot;
    const Currency c = currency();
    if (c != Currency::None) show(c == Currency::Gold ? getGoldButton : getDiaButton);
}

// The offset has to be set before PanelScoreControls, which uses it to turn the slot in musicValue
// into a label index. Any other list name does nothing.
void MusicMenuController::PanelTextsScoreControls(std::string list) {
    if (list == "texts") {
        selectIndexNumber = 0;
        PanelScoreControls(musicTexts);
    } else if (list == "butonTexts") {
        selectIndexNumber = B();
        PanelScoreControls(buttonTexts);
    }
}

void MusicMenuController::PanelScoreControls(std::vector<ui::Text*>& list) {
    // With 3 songs and 4 buttons, slot 6 in the button list gives 6 - 4 = label 2. The range check
    // catches a slot of the other list, such as song slot 2, which would give -2.
    const int index = musicValue - selectIndexNumber;
    if (index < 0 || index >= int(list.size())) {
        Log::error("Purchase of slot " + std::to_string(musicValue) + " outside its list");
        return;
    }
    ui::Text& label = *list[std::size_t(index)];
    const int price = priceOf(label);
    const int gold = prefs().getInt(keys::EnYuksekSkor);
    const int dia = prefs().getInt(keys::diaSkor);
    const std::string slot = prefs().getString(keys::med(musicValue));
    const Currency c = currency();
    if (c == Currency::None) return;
    const bool isGold = c == Currency::Gold;
    // An exact match is enough: a balance of 200 pays a price of 200 and leaves 0. Either list may
    // be on sale here, so the song panel is hidden separately while refuse() hides the button
    // panel.
    if ((isGold ? gold : dia) - price < 0) {
        hideIfShowing(isGold ? getGoldMusic : getDiaMusic);
        refuse(isGold ? 0 : 1, isGold ? getGoldButton : getDiaButton, true);
        return;
    }
    // Only a locked slot is sold, so confirming again after the unlock charges nothing.
    if (slot != keys::Kapali) return;
    SoundManager::PlaySound(Sound::Yes, kVolume);
    {
        // The charge and the unlock reach the store together or not at all.
        auto batch = prefs().batch();
        prefs().setInt(isGold ? keys::EnYuksekSkor : keys::diaSkor,
                       saturatingAdd(isGold ? gold : dia, -std::int64_t(price)));
        prefs().setString(keys::med(musicValue), keys::Acik);
    }
    showBalances();
    if (&list == &musicTexts)
        MusicTextsScoreControls();
    else
        ButtonTextsScoreControls();
    // Hidden only after the unlock is stored, because PurchasePanelInfo::onDisable checks the slot
    // at that moment to announce the item. Both kinds of panel are tried, since this method serves
    // songs and buttons.
    hideIfShowing(isGold ? getGoldMusic : getDiaMusic);
    hideIfShowing(isGold ? getGoldButton : getDiaButton);
}

// ---- hit-sound panel --------------------------------------------------------------------------

void MusicMenuController::OnClickSelectedBeat(int n) {
    const Currency c = currency();
    if (c == Currency::None) return;
    // Hit sounds are offered only for a song that could also be played. No purchase panel is
    // involved, so refuse() gets null.
    if (!passesCheck(*musicTexts[std::size_t(n)], n)) {
        refuse(c == Currency::Gold ? 0 : 1, nullptr, false);
        return;
    }
    if (!prefs().hasKey(keys::BeatTutorial)) show(BeatTutorial);
    toggle(selectBeatSoundPanel);
}

void MusicMenuController::OnClickADSBeat() {
    SoundManager::PlaySound(Sound::OnClick, kVolume);
    if (!prefs().hasKey(keys::BeatTutorial)) show(BeatTutorial);
    toggle(selectBeatSoundPanel);
}

void MusicMenuController::OnClickReadySelectedBeat() {
    SoundManager::PlaySound(Sound::OnClick, kVolume);
    hideIfShowing(startMenuPanel);
    hideIfShowing(selectBeatSoundPanel);
    if (SelectMusicController::rpm == 0) {
        // No song chosen since launch: the first one, which every player owns.
        pointType = kGold;
        MenuMusicTextControls(0);
    }
    // The panel is this scene's own: it shows what the store holds only once refreshed.
    ButtonTextsScoreControls();
    PreselectMusicButton();
    show(selectButtonPanel);
}

void MusicMenuController::OnClickSelectedBeatBackButton() {
    SoundManager::PlaySound(Sound::OnClick, kVolume);
    hideIfShowing(selectBeatSoundPanel);
}

// ---- navigation -------------------------------------------------------------------------------

void MusicMenuController::OnClickStartButton() {
    if (startGame) _loadingController->OpenScene(kSongGameScene);
}

void MusicMenuController::OnClickHomeButton() {
    SoundManager::PlaySound(Sound::OnClick, kVolume);
    _loadingController->OpenScene(kMainMenuScene);
}

void MusicMenuController::OnClickBackButton() {
    SoundManager::PlaySound(Sound::OnClick, kVolume);
    hideIfShowing(selectButtonPanel);
    show(startMenuPanel);
}

void MusicMenuController::OnClickFastGameButton() {
    SoundManager::PlaySound(Sound::OnClick, kVolume);
    int n = prefs().getInt(keys::LastMusic);
    int j = prefs().getInt(keys::LastButton);
    // Only a damaged or edited store names a song or button that is not in the lists; it is read
    // like a missing key, as the first one, rather than indexing past the lists here and in the game.
    if (n < 0 || n >= M()) n = 0;
    if (j < 0 || j >= B()) j = 0;
    // This path skips the item click that normally names the currency; without it
    // MenuMusicTextControls and ButtonTextsControls would return before their checks.
    pointType = kGold;
    // The song choice itself runs inside the check, so a locked last song is not played.
    MenuMusicTextControls(n);
    ButtonTextsControls(j);
    // Has to follow ButtonTextsControls, which sets the button whose ownership is tested here.
    ButtonBonusSetValue(2);
    _loadingController->OpenScene(kSongGameScene);
}

void MusicMenuController::ClosePanelController(GameObject* panel) {
    SoundManager::PlaySound(Sound::OffClick, kVolume);
    if (panel) panel->setActive(false);
}

// ---- after an advert --------------------------------------------------------------------------

void MusicMenuController::OnClickADSMusicController() {
    hideIfShowing(startMenuPanel);
    ButtonTextsScoreControls();
    PreselectMusicButton();
    show(selectButtonPanel);
}

// Picks the button without a price or ownership check and sets both bonuses to 2, where
// ButtonBonusSetValue gives its value to one of them. The stored LastButton stays as it was.
void MusicMenuController::OnClickADSMusicButtonController(int j) {
    SoundManager::PlaySound(Sound::Yes, kVolume);
    selectedMusicValue = j;
    ReadyMusicGameController::butonPuanBonus = 2;
    ReadyMusicGameController::butonDiaPuanBonus = 2;
}

}  // namespace tf
