#pragma once
// The song board panel: the best verified scores of one song in one way to play, over the panel
// whose BOARD button opens it.
#include <string>

#include "platform/core/scene.h"

namespace tf {
class SongBoard;
}

namespace tf::widgets {

// Whether `song` has a board: only a built-in song's runs can be played again by a verifier, so a
// player's own songs have none (and no button to one).
bool hasSongBoard(int song);

// The panel (hidden) with its SongBoard on `canvas`; build it after the panels it lies over.
SongBoard& songBoardPanel(Scene& scene, GameObject* canvas, int song, std::string mode);

}  // namespace tf::widgets
