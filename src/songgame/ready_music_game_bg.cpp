/*
 * Picks the background sprite when enabled; MusicMenuController::selectedMusicValue must be a
 * valid index into the pictures.
 */
#include "songgame/ready_music_game_bg.h"

#include "platform/ui/sprite.h"
#include "songmenu/music_menu_controller.h"

namespace tf {

void ReadyMusicGameBG::onEnable() {
    mainBackground->sprite = backgroundImages[std::size_t(MusicMenuController::selectedMusicValue)];
}

}  // namespace tf
