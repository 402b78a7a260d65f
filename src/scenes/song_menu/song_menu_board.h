#pragma once
// BOARD on an owned built-in song's row of the song list: that song's board, for the way to play
// chosen above the list as it is when the button is pressed.
#include "platform/core/object.h"

namespace tf {
class SongBoard;
}

namespace tf::song_menu {

class SongMenuBoard : public ComponentOf<SongMenuBoard> {
public:
    SongBoard* board = nullptr;

    void OnClickBoard(int song);

    void remap(const CloneMap& m) override { m(board); }
};

}  // namespace tf::song_menu
