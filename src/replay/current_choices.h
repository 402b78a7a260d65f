#pragma once
// The choices the menus have handed to the game's classes so far, read in one place so that what a
// recorded run keeps and what a watched replay puts back cannot drift apart.
#include "replay/replay.h"

namespace tf::replay {

// Every class-wide choice as it is now. The scene and the mode are not class-wide (the caller
// knows them); the hit sounds are named by their clips.
Choices currentChoices();

}  // namespace tf::replay
