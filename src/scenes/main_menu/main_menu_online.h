#pragma once
// The main menu's leaderboard: the button that opens it, the logging-in line, the name panels,
// the leaderboard panel and the error popup, all tied to one PlayfabManager.
#include "platform/core/scene.h"

namespace tf {

class PlayfabManager;

// `menu` is the menu's canvas (for the button and the logging-in line); the panels get a canvas
// of their own at `sortingOrder`.
PlayfabManager& buildLeaderboard(Scene& scene, GameObject* menu, int sortingOrder);

}  // namespace tf
