/*
 * Opens the pressed song's board, reading the chosen play mode anew at each press; does nothing
 * while no board is set.
 */
#include "scenes/song_menu/song_menu_board.h"

#include "online/song_board.h"
#include "platform/core/services.h"
#include "songmode/play_mode.h"

namespace tf::song_menu {

void SongMenuBoard::OnClickBoard(int song) {
    if (!board) return;
    // Song and mode are set first, so that opening finds them.
    board->song = song;
    board->mode = songmode::chosenPlayMode(prefs()) == songmode::PlayMode::Song ? "song" : "classic";
    board->OnClickOpen();
}

}  // namespace tf::song_menu
