/*
 * Creates a game scene's controller object and its gold bank object, and points each at its parts
 * of the HUD. Only the controller is returned, and nothing here links it to the bank.
 */
#include "scenes/game_scene_core.h"

#include "progress/gold_controller.h"
#include "progress/loading_controller.h"
#include "songgame/ready_music_game_controller.h"

namespace tf::game_scene {

ReadyMusicGameController& buildControllerAndBank(Scene& scene, std::string controllerName,
                                                 std::string bankName, const HudCore& hud,
                                                 GameObject* pausePanel, LoadingController& loading) {
    GameObject& controllerObject = scene.create(std::move(controllerName));
    // Fixed, unlike the object's name, which each caller chooses.
    controllerObject.tag = "ReadyMusicGameController";
    auto& game = controllerObject.add<ReadyMusicGameController>();
    // Kept as a plain pointer, so the loading controller must outlive this one.
    game._loadingController = &loading;
    game.pausePanel = pausePanel;
    game.bonusDiaObjectTransform = hud.diamondMarker;
    game.goldBird1 = hud.birds[0];
    game.goldBird2 = hud.birds[1];
    game.goldBird3 = hud.birds[2];

    GameObject& bankObject = scene.create(std::move(bankName));
    auto& bank = bankObject.add<GoldController>();
    bank.goldTextInfo = hud.gold;
    bank.diaTextInfo = hud.diamonds;
    bank.scoreText = hud.score;
    return game;
}

}  // namespace tf::game_scene
