/*
 * Gathers the static fields of the menu, melody and tile classes into one Choices value. It only
 * reads them, so the result shows whatever they hold at the moment of the call.
 */
#include "replay/current_choices.h"

#include "melody/move_control.h"
#include "melody/nota_olusturmali_menu_controller.h"
#include "melody/notes_menu_spawn_controls.h"
#include "melody/on_click_create_note.h"
#include "songgame/ready_music_game_controller.h"
#include "songmenu/music_menu_controller.h"
#include "songmenu/select_music_controller.h"
#include "tiles/score_manager.h"

namespace tf::replay {

Choices currentChoices() {
    // Scene and mode stay at their defaults, 5 and Classic, until the caller sets them.
    Choices c;
    c.song = SelectMusicController::musicListValue;
    c.rpm = SelectMusicController::rpm;
    c.musicButton = MusicMenuController::selectedMusicValue;
    // A null clip becomes an empty name rather than being skipped, so the later sounds keep their
    // positions in the list.
    for (const ClipPtr& clip : ScoreManager::hitClipsList)
        c.hitSounds.push_back(clip ? clip->name : std::string());
    c.vibrate = ScoreManager::isActiveVibrate;
    c.instrument = NotaOlusturmaliMenuController::selectedValue;
    c.melody = NotesMenuSpawnControls::createUserNota;
    c.pointsBonus = ReadyMusicGameController::butonPuanBonus;
    c.diamondBonus = ReadyMusicGameController::butonDiaPuanBonus;
    c.speedBonus = ReadyMusicGameController::musicSpeedBonus;
    c.timeActive = ReadyMusicGameController::isTimeActive;
    c.readyGame = ReadyMusicGameController::isReadyGame;
    c.loseGameScene = OnClickCreateNote::isLoseGameScene;
    c.fallSpeed = MoveControl::speed;
    // The lives are read from comboScore, whatever its name suggests.
    c.lives = ScoreManager::comboScore;
    return c;
}

}  // namespace tf::replay
