// The song game's panels: the controls tutorial, the pause panel and the game-over panel.
#include <string>

#include "platform/ui/ui.h"
#include "progress/balance.h"
#include "progress/column_keys_hint.h"
#include "progress/settings_panel.h"
#include "replay/board_place_line.h"
#include "replay/send_classic_best.h"
#include "replay/watch_last_run.h"
#include "scenes/shared/settings_parts.h"
#include "scenes/shared/song_board_panel.h"
#include "scenes/shared/widgets.h"
#include "scenes/song_game/song_game_parts.h"
#include "songgame/gameover_controls.h"
#include "songgame/hud_effects.h"

namespace tf::song_game {

namespace {

// Builds the pause, game-over, tutorial and settings panels on one canvas and returns pointers to
// the panels and to the buttons the scene builder binds. Two buttons are wired here instead,
// because their targets are made here: the pause panel's SETTINGS and the game-over panel's WATCH.
// The game-over panel also carries components that fill its labels, so it needs the display's
// score label, which must be built first and stay alive as long as the panel. The song index
// decides whether a BOARD button exists.
constexpr int kPanelOrder = 20;
const Color kSoftText = Color::hex(0xDCEBFF);
const Color kGoldText = Color::hex(0xFFE08A);
const Color kVioletTint = Color::hex(0x9D8CFF);  // the white button picture, tinted

// A row of the tutorial: an icon and a line of text.
ui::Text& tutorialRow(Scene& scene, GameObject& box, int row, std::string_view icon, std::string line) {
    // Rows step down by 92 from 150 above the box's centre: rows 0 to 3 land at y = 150, 58, -34
    // and -126. A fifth would fall at -218, close to the button at the bottom of the box.
    const float y = 150 - 92 * float(row);
    auto& ic =
        widgets::image(scene, &box, "Icon " + std::to_string(row), {0.5f, 0.5f}, {-160, y}, {62, 62}, icon);
    ic.preserveAspect = true;
    auto& t = widgets::text(scene, &box, "Line " + std::to_string(row), {0.5f, 0.5f}, {40, y}, {320, 80},
                            std::move(line), 23, kSoftText);
    // Lines of different lengths start at the same x beside their icons.
    t.align = ui::Text::Align::Left;
    return t;
}

void buildTutorial(Scene& scene, Panels& p) {
    GameObject& panel = widgets::modalPanel(scene, p.canvas, "Controls Tutorial", {470, 620}, "HOW TO PLAY");
    GameObject& box = widgets::panelBox(panel);
    // A desktop player plays with the keys: the row names the ones bound.
    auto& keys = tutorialRow(scene, box, 0, "tile.short.0", "Tap every tile");
    // The hint keeps a pointer to this row's label and the longer wording to put before the key
    // names; the plain "Tap every tile" is what the label starts with.
    auto& hint = keys.gameObject().add<ColumnKeysHint>();
    hint.label = &keys;
    hint.before = "Tap every tile, or press its column's key: ";
    // The wording with the key names is much longer than the plain line, and the label is only 320
    // wide.
    keys.wrap = true;
    tutorialRow(scene, box, 1, "tile.long.fill.0", "Hold long tiles for a bonus");
    tutorialRow(scene, box, 2, "heart", "A missed tile costs a life");
    tutorialRow(scene, box, 3, "tile.tap.ring", "So does a tap beside the tiles");
    // Closing the tutorial goes through this button for Esc too: the scene builder makes it the
    // panel's back step.
    p.tutorialOk =
        &widgets::button(scene, &box, "Got It", {0.5f, 0}, {0, 70}, {260, 80}, "GOT IT", "ui.button.cyan");
    p.tutorial = &panel;
}

void buildPause(Scene& scene, Panels& p) {
    GameObject& panel = widgets::modalPanel(scene, p.canvas, "Pause Panel", {440, 440}, "PAUSED");
    GameObject& box = widgets::panelBox(panel);
    // Also the panel's back step, so Esc resumes the game just as a press does.
    p.resume = &widgets::button(scene, &box, "Resume", {0.5f, 0.5f}, {0, 56}, {320, 84}, "RESUME",
                                "ui.button.cyan", "play.icon");
    p.pauseHome = &widgets::button(scene, &box, "Menu", {0.5f, 0.5f}, {0, -44}, {320, 84}, "MENU",
                                   "ui.button", "home.icon", kVioletTint);
    p.pauseSettings = &widgets::button(scene, &box, "Settings", {0.5f, 0.5f}, {0, -140}, {320, 70},
                                       "SETTINGS", "ui.button.grey", "settings.icon");
    p.pause = &panel;
}

void buildGameOver(Scene& scene, Panels& p, ui::Text& runScore, int song) {
    GameObject& panel = widgets::modalPanel(scene, p.canvas, "Game Over Panel", {470, 700}, "GAME OVER");
    GameObject& box = widgets::panelBox(panel);
    widgets::text(scene, &box, "Score Caption", {0.5f, 1}, {0, -104}, {300, 34}, "SCORE", 24, kSoftText,
                  true);
    auto& score = widgets::text(scene, &box, "Run Score", {0.5f, 1}, {0, -158}, {360, 76}, "0", 64,
                                Color::white(), true);
    // The run score is not passed in as a number: the mirror links the display's label to this
    // one, and "0" is only the starting text.
    auto& mirror = panel.add<LabelMirror>();
    mirror.source = &runScore;
    mirror.target = &score;
    auto& best =
        widgets::text(scene, &box, "Best", {0.5f, 1}, {0, -212}, {300, 36}, "BEST 0", 26, kGoldText, true);
    // Like the mirror, this component sits on the panel and is given the label to fill, so "BEST
    // 0" is a placeholder.
    panel.add<BestScoreLabel>().label = &best;
    // Between the best and the buttons: where the song's new CLASSIC best stands on its board.
    auto& place = panel.add<replay::BoardPlaceLine>();
    place.line =
        &widgets::text(scene, &box, "Board Place", {0.5f, 1}, {0, -244}, {440, 22}, "", 17, kSoftText, true);
    // The sender holds a pointer to the place line, so that component has to be added first.
    panel.add<replay::SendClassicBest>().place = &place;

    // The three wide buttons are 86 high and 100 apart, at -300, -400 and -500, which leaves gaps
    // of 14; the row of small buttons follows at -600. The price in the caption comes from the
    // constant in GameoverControls, so a change there changes the caption as well.
    p.continueGold = &widgets::button(scene, &box, "Continue Gold", {0.5f, 1}, {0, -300}, {390, 86},
                                      "CONTINUE  " + balanceText(GameoverControls::kContinuePrice),
                                      "ui.button.gold", "coin");
    p.continueAdvert = &widgets::button(scene, &box, "Continue Advert", {0.5f, 1}, {0, -400}, {390, 86},
                                        "CONTINUE  AD", "ui.button", "ad.icon", kVioletTint);
    p.playAgain = &widgets::button(scene, &box, "Play Again", {0.5f, 1}, {0, -500}, {390, 86}, "PLAY AGAIN",
                                   "ui.button.cyan", "restart.icon");
    // A child of the PLAY AGAIN button, set 20 below its centre, so it moves with the button. It
    // starts empty, and PlayAgainPriceLabel is given both this text and the button's own caption.
    auto& price = widgets::text(scene, &p.playAgain->gameObject(), "Price", {0.5f, 0.5f}, {26, -20},
                                {290, 26}, "", 20, Color::hex(0xE6FBFF), true);
    price.shadow = Color{0, 0.1f, 0.2f, 0.6f};
    auto& againPrice = panel.add<PlayAgainPriceLabel>();
    againPrice.name = widgets::buttonLabel(*p.playAgain);
    againPrice.price = &price;
    // The number of buttons sharing the bottom row: with a board MENU, WATCH and BOARD take slots
    // 0, 1 and 2 of 3; without one the first two split the row in 2.
    const int row = widgets::hasSongBoard(song) ? 3 : 2;
    p.gameOverHome = &widgets::rowButton(scene, &box, "Home", 0, row, -600, "MENU", "ui.button.grey");
    ui::Button& watch =
        widgets::rowButton(scene, &box, "Watch", 1, row, -600, "WATCH", "ui.button", kVioletTint);
    auto& watcher = panel.add<replay::WatchLastRun>();
    watcher.panel = &panel;
    // Bound here because the watcher lives on this panel and is not part of Panels, so the scene
    // builder has no pointer to it.
    watch.onClick.bind(&watcher, &replay::WatchLastRun::OnClickWatch);
    // Without a board gameOverBoard stays null, and whoever binds it must check for that, as the
    // scene builder does.
    if (row == 3)
        p.gameOverBoard = &widgets::rowButton(scene, &box, "Board", 2, row, -600, "BOARD", "ui.button.gold");
    p.gameOver = &panel;
}

}  // namespace

Panels buildPanels(Scene& scene, ui::Text& runScore, int song) {
    Panels p;
    // Must come before the builders, which all parent their panels to p.canvas.
    p.canvas = &widgets::overlayCanvas(scene, "Panels", kPanelOrder);
    buildPause(scene, p);
    buildGameOver(scene, p, runScore, song);
    buildTutorial(scene, p);
    p.settings = &settings_scene::buildSettingsPanel(scene, p.canvas);
    // Needs both pointers, so it follows buildPause, which sets the button, and the settings
    // panel's own construction.
    p.pauseSettings->onClick.bind(p.settings, &SettingsPanel::OnClickOpen);
    return p;
}

}  // namespace tf::song_game
