/*
 * Stores the mode a press picks and repaints both buttons. Enabling and pressing both go through
 * showChoice(), which reads the choice back from the preferences, so the lit button shows what is
 * stored.
 */
#include "songmode/play_mode_switch.h"

#include "art/catalog.h"
#include "platform/core/services.h"
#include "platform/ui/ui.h"
#include "progress/sound_manager.h"
#include "songmode/play_mode.h"

namespace tf::songmode {

void PlayModeSwitch::onEnable() { showChoice(); }

void PlayModeSwitch::OnClickChoose(int mode) {
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    choosePlayMode(prefs(), mode == int(PlayMode::Song) ? PlayMode::Song : PlayMode::Classic);
    showChoice();
}

void PlayModeSwitch::showChoice() {
    // A button's index is its PlayMode value, so the array's order must follow the enum.
    const int chosen = int(chosenPlayMode(prefs()));
    for (int i = 0; i < 2; ++i)
        if (buttons[std::size_t(i)])
            buttons[std::size_t(i)]->sprite = art::sprite(i == chosen ? "ui.button.cyan" : "ui.button.grey");
}

}  // namespace tf::songmode
