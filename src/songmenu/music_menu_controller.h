#pragma once
// The song menu: songs and music buttons with their unlock slots and prices.
//
// Slots: song n is "med" + n, the spare entry is "med" + M, music button j is "med" + (M + 1 + j),
// with M songs and B = M + 1 music buttons. Prices live in the price labels, whose parents are the
// items' lock covers.
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/object.h"
#include "platform/ui/ui.h"

namespace tf {

class LoadingController;
class SelectMusicController;

class MusicMenuController : public ComponentOf<MusicMenuController> {
public:
    inline static MusicMenuController* InstanceMusicMenu = nullptr;
    inline static int musicValue = 0;          // slot of the item whose purchase panel opened last
    inline static int selectedMusicValue = 0;  // chosen music button, read by the song game
    inline static int selectIndexNumber = 0;   // slot minus label index of the current list

    // The currency texts an item button passes to OnClickSelectGoldDia.
    static constexpr const char* kGold = "EnYuksekSkor";
    static constexpr const char* kDiamonds = "DiaSkor";

    SelectMusicController* _selectMusicController = nullptr;
    LoadingController* _loadingController = nullptr;
    GameObject* startMenuPanel = nullptr;
    GameObject* selectBeatSoundPanel = nullptr;
    GameObject* selectButtonPanel = nullptr;
    GameObject* getGoldMusic = nullptr;
    GameObject* getDiaMusic = nullptr;
    GameObject* getGoldButton = nullptr;
    GameObject* getDiaButton = nullptr;
    GameObject* warningControlsPanel = nullptr;
    int buttonTextValue = 0;
    bool startGame = false;
    std::string pointType;
    std::vector<ui::Text*> buttonTexts;  // price label of music button j
    // What music button j's tile hands over when tapped: its currency text and its bonus.
    std::vector<std::string> buttonCurrencies;
    std::vector<int> buttonBonuses;
    std::vector<ui::Text*> musicTexts;  // price label of song n
    ui::Text* highTextInfo = nullptr;
    ui::Text* diaTextInfo = nullptr;
    GameObject* TMain = nullptr;
    GameObject* T4 = nullptr;
    GameObject* T5 = nullptr;
    GameObject* BeatTutorial = nullptr;
    ui::Button* fastButtons = nullptr;
    std::vector<ClipPtr> audioClipsList;  // hit sounds in play until the player picks others

    void awake() override;
    void onDestroy() override;

    void OnClickSelectGoldDia(std::string type);
    void MenuMusicTextControls(int n);
    void MusicController(int slot);
    void ButtonController(int slot);
    void PanelTextsScoreControls(std::string list);
    void ButtonTextsControls(int j);
    void ButtonBonusSetValue(int value);
    void OnClickSelectedBeat(int n);
    void OnClickADSBeat();
    void OnClickReadySelectedBeat();
    void OnClickSelectedBeatBackButton();
    void OnClickStartButton();
    void OnClickHomeButton();
    void OnClickBackButton();
    void OnClickFastGameButton();
    void ClosePanelController(GameObject* panel);
    void OnClickADSMusicController();
    void OnClickADSMusicButtonController(int j);
    // The music-button panel opens with a button already chosen, so START plays at once: the last
    // one used while it is still owned, else the first owned one.
    void PreselectMusicButton();

    void MusicTextsScoreControls();
    void ButtonTextsScoreControls();
    void TextsScoreFunctions(std::vector<ui::Text*>& list, const std::string& text);
    void PanelScoreControls(std::vector<ui::Text*>& list);

    void remap(const CloneMap& m) override;

private:
    enum class Currency { None, Gold, Diamonds };
    Currency currency() const;
    int M() const { return int(musicTexts.size()); }
    int B() const { return int(buttonTexts.size()); }
    // An item passes when it is owned and its label price is within the current balance.
    bool passesCheck(const ui::Text& priceLabel, int slot) const;
    void refuse(int warningId, GameObject* panelToHide, bool playNo);
    void showBalances();
};

}  // namespace tf
