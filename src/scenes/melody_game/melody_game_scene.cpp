// Scenes 3 and 4, the melody games: the melody chosen in the melody maker falls as coloured
// note tiles. The scored game pays for every touched note and ends when one gets away; the free
// game pays nothing and never ends. Both take what differs from the class-wide values that the
// melody-maker menu set before loading them.
#include "melody/gameover_controller.h"
#include "melody/move_control.h"
#include "melody/nota_olusturmali_menu_controller.h"
#include "melody/slider_controller.h"
#include "platform/ui/ui.h"
#include "progress/loading_controller.h"
#include "scenes/melody_game/melody_game_parts.h"
#include "scenes/shared/game_scene_core.h"
#include "scenes/shared/scenes.h"
#include "scenes/shared/widgets.h"
#include "songgame/ready_music_game_controller.h"
#include "songgame/resume_count_in.h"

namespace tf {

namespace {

constexpr int kLoadingOrder = 50;
constexpr int kCountInOrder = 5;  // over the field, under the display and its pause button
constexpr float kStartSpeed = 2;

void buildMelodyGameScene(Scene& scene, bool scored) {
    const int thisScene = scored ? kScoredMelodyScene : kFreeMelodyScene;
    melody_game::Field field = melody_game::buildField(scene, NotaOlusturmaliMenuController::selectedValue);
    melody_game::Hud hud = melody_game::buildHud(scene, scored);
    melody_game::Panels panels = melody_game::buildPanels(scene, scored);
    LoadingController& loading = widgets::loadingScreen(scene, kLoadingOrder);
    ReadyMusicGameController& game =
        game_scene::buildControllerAndBank(scene, "Game Controller", "Bank", hud, panels.pause, loading);

    GameoverController& over = *field.gameOver;
    over.gameOverPanel = panels.gameOver;
    over._loadingController = &loading;

    auto& speed = hud.speed->gameObject().add<SliderController>();
    speed.speedValueText = hud.speedValue;
    // The slider starts where the game's speed starts; only the player's moves change it.
    hud.speed->setValue(MoveControl::speed != 0 ? MoveControl::speed : kStartSpeed);
    hud.speedValue->text = std::to_string(int(hud.speed->value()));
    hud.speed->onValueChanged.bindValue(&speed, &SliderController::SliderControl);

    hud.pause->onClick.bind(&game, &ReadyMusicGameController::OnClickPauseButton, true);
    hud.melody->onClick.bind(&over, &GameoverController::OnClickPanelController, panels.list);
    // "List Panel" leaves time frozen whichever way it is toggled; its resume button thaws it.
    panels.listResume->onClick.bind(&over, &GameoverController::OnClickPanelController, panels.list);
    panels.listResume->onClick.bind(&game, &ReadyMusicGameController::OnClickPauseButton, false);
    panels.resume->onClick.bind(&game, &ReadyMusicGameController::OnClickPauseButton, false);
    panels.pauseAgain->onClick.bind(&over, &GameoverController::OnClickAgainGame, thisScene);
    panels.pauseMaker->onClick.bind(&game, &ReadyMusicGameController::OnClickHomeButton,
                                    int(kMelodyMenuScene));
    panels.pauseHome->onClick.bind(&over, &GameoverController::OnClickHomeButton);
    if (scored) {
        panels.again->onClick.bind(&over, &GameoverController::OnClickAgainGame, thisScene);
        panels.maker->onClick.bind(&game, &ReadyMusicGameController::OnClickHomeButton,
                                   int(kMelodyMenuScene));
        panels.home->onClick.bind(&over, &GameoverController::OnClickHomeButton);
    }
    ResumeCountIn& countIn =
        game_scene::buildDesktopControls(scene, game, *hud.pause, field.keys, kCountInOrder);
    // The scored game ends at the first note that gets away: it gives the player the count-in
    // before the first one falls. The free game costs nothing and starts at once.
    if (scored) scene.create("Start Count In").add<CountInAtStart>().countIn = &countIn;
    // Esc closes the melody list (and thaws time, as its RESUME does) and the pause panel; the
    // game-over panel has only ways on.
    widgets::backButton(*panels.list, *panels.listResume);
    widgets::backButton(*panels.pause, *panels.resume);

    if (hud.emptyMelodyBack)
        hud.emptyMelodyBack->onClick.bind(&game, &ReadyMusicGameController::OnClickHomeButton,
                                          int(kMelodyMenuScene));
}

}  // namespace

void buildScoredMelodyGameScene(Scene& scene) { buildMelodyGameScene(scene, true); }
void buildFreeMelodyGameScene(Scene& scene) { buildMelodyGameScene(scene, false); }

}  // namespace tf
