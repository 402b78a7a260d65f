/*
 * Creates the objects that run a game and joins them by pointers. The controller comes first,
 * since the desktop controls need it as well as the scene's pause button. The loading controller,
 * the display's parts and the field are kept by address, so they must live as long as the objects
 * built here.
 */
#include "scenes/shared/game_scene_core.h"

#include "progress/gold_controller.h"
#include "progress/loading_controller.h"
#include "scenes/shared/game_field.h"
#include "scenes/shared/widgets.h"
#include "songgame/pause_when_away.h"
#include "songgame/ready_music_game_controller.h"
#include "songgame/resume_count_in.h"
#include "tiles/column_keys.h"

namespace tf::game_scene {

ReadyMusicGameController& buildControllerAndBank(Scene& scene, std::string controllerName,
                                                 std::string bankName, const HudCore& hud,
                                                 GameObject* pausePanel, LoadingController& loading) {
    GameObject& controllerObject = scene.create(std::move(controllerName));
    controllerObject.tag = "ReadyMusicGameController";
    auto& game = controllerObject.add<ReadyMusicGameController>();
    game._loadingController = &loading;
    game.pausePanel = pausePanel;
    // The display's pointers are copied as they are at this moment, so a scene has to fill in
    // `hud` before the call.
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

ResumeCountIn& buildDesktopControls(Scene& scene, ReadyMusicGameController& game, ui::Button& pause,
                                    const KeyField& field, int countInOrder) {
    ResumeCountIn& countIn = widgets::countIn(scene, countInOrder);
    // The controller and the pause on leaving the window share this one count-in, so both see the
    // same state.
    game.countIn = &countIn;

    GameObject& o = scene.create("Desktop Controls");
    auto& away = o.add<PauseWhenAway>();
    away.pauseButton = &pause;
    away.countIn = &countIn;
    widgets::backKey(scene, &pause);

    auto& keys = o.add<ColumnKeys>();
    // The column centres go in from left to right: -2.109375, -0.703125, 0.703125 and 2.109375,
    // before any stretching of the field.
    for (int i = 0; i < game_field::kColumns; ++i) keys.columnX.push_back(game_field::columnX(i));
    keys.columnWidth = game_field::kColumnWidth;
    keys.fieldBottom = field.bottom;
    keys.fieldTop = field.top;
    keys.emptyY = field.empty;
    keys.field = field.field;
    return countIn;
}

}  // namespace tf::game_scene
