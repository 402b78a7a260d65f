#pragma once
// What the gold board and the song boards share in their panels: a row's labels (rank, name,
// score) in the order its prefab holds them, the cyan of the player's own row, and its sounds.
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/ui/ui.h"

namespace tf::board_rows {

inline constexpr Color kOwnRow{0, 1, 1, 1};

std::vector<ui::Text*> labelsOf(GameObject& row);

inline void play(AudioSource* source) {
    if (source) source->play();
}

}  // namespace tf::board_rows
