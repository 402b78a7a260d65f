/*
 * Polls the menu's state each frame for the badge, the start button and the two labels, and fills
 * the purchase panel only when it opens. The panel remembers the slot it opened on, so that
 * closing can tell a purchase from a cancel by comparing the stored state before and after.
 */
#include "songmenu/menu_display.h"

#include <algorithm>
#include <charconv>

#include "platform/core/services.h"
#include "progress/balance.h"
#include "progress/keys.h"
#include "progress/toast.h"
#include "songmenu/music_menu_controller.h"
#include "songmenu/select_music_controller.h"
#include "tiles/score_manager.h"

namespace tf {

void ChosenMusicButtonMark::update() {
    const bool chosen = menu && menu->startGame && MusicMenuController::selectedMusicValue == index;
    if (mark && mark->activeSelf() != chosen) mark->setActive(chosen);
}

void StartButtonState::update() {
    // Touches the button only when its state differs from the menu's.
    if (menu && button && button->interactable() != menu->startGame) button->setInteractable(menu->startGame);
}

void PurchasePanelInfo::onEnable() {
    // Turns the slot number into a label index: with slotOffset 10, slot 12 is label 2. A slot
    // outside the list leaves the panel's texts as they were.
    const int index = MusicMenuController::musicValue - slotOffset;
    if (index < 0 || index >= int(priceLabels.size())) return;
    if (itemName && index < int(itemNames.size())) itemName->text = itemNames[std::size_t(index)];
    // Copied from the list's own label, the same text the menu reads the price from when it
    // charges.
    if (price) price->text = priceLabels[std::size_t(index)]->text;
    if (balance) balance->text = "You have " + balanceText(prefs().getInt(balanceKey));
    const int slot = MusicMenuController::musicValue;
    // Only a slot that is locked now can be unlocked by this panel; -1 keeps the closing message
    // quiet for any other.
    slot_ = prefs().getString(keys::med(slot)) == keys::Kapali ? slot : -1;
}

// Buying hides the panel once the slot is open: the player hears "yes" and reads what it was.
void PurchasePanelInfo::onDisable() {
    const int slot = slot_;
    // Forgotten before the checks, so one opening can give at most one message.
    slot_ = -1;
    if (slot < 0 || !toast || !itemName || prefs().getString(keys::med(slot)) != keys::Acik) return;
    toast->Show("Unlocked: " + itemName->text + kind);
}

void ChosenSongLabel::update() {
    const int n = SelectMusicController::musicListValue;
    if (label && n >= 0 && n < int(titles.size())) label->text = titles[std::size_t(n)];
}

void HitSoundCountLabel::update() {
    if (!label) return;
    const auto& list = ScoreManager::hitClipsList;
    // The list may hold the same clip several times, and each entry counts.
    const auto count = std::count(list.begin(), list.end(), clip);
    label->text = count > 0 ? "x" + std::to_string(count) : "";
}

}  // namespace tf
