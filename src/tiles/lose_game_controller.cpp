/*
 * Passes each press on to ScoreManager as one miss.
 */
#include "tiles/lose_game_controller.h"

#include "tiles/score_manager.h"

namespace tf {

void LoseGameController::OnClickButtonClick() { ScoreManager::Instance->Miss(); }

}  // namespace tf
