// Scene 0, the main menu: the logo, the two ways to play, the balances with the balance button,
// the leaderboard, the first-launch tutorial and the loading screen.
#include "art/catalog.h"
#include "art/palette.h"
#include "build_options.h"
#include "platform/core/services.h"
#include "progress/back_key.h"
#include "progress/balance.h"
#include "progress/column_keys_hint.h"
#include "progress/keys.h"
#include "progress/quit_controller.h"
#include "progress/scene_controller.h"
#include "progress/settings_panel.h"
#include "progress/toast.h"
#include "progress/tutorial_controls.h"
#include "scenes/main_menu/main_menu_online.h"
#include "scenes/shared/scenes.h"
#include "scenes/shared/settings_parts.h"
#include "scenes/shared/widgets.h"

namespace tf {

namespace {

// Shows the balances as the store held them when the menu opened.
class MainMenuBalances : public ComponentOf<MainMenuBalances> {
public:
    ui::Text* gold = nullptr;
    ui::Text* diamonds = nullptr;
    void awake() override {
        gold->text = balanceText(prefs().getInt(keys::EnYuksekSkor));
        diamonds->text = balanceText(prefs().getInt(keys::diaSkor));
    }
    void remap(const CloneMap& m) override {
        m(gold);
        m(diamonds);
    }
};

const Vec2 kTop{0.5f, 1}, kCentre{0.5f, 0.5f}, kBottom{0.5f, 0};

GameObject& tutorialPanel(Scene& scene, GameObject* canvas) {
    GameObject& panel =
        widgets::modalPanel(scene, canvas, "Tutorial Main", {470, 560}, "Welcome to Tilefall!");
    GameObject& box = widgets::panelBox(panel);
    const char* lines[] = {"Tiles fall in time with the music.",  "Touch each one before it gets away;",
                           "hold the long ones until they fill.", "",
                           "Every hit earns gold, streaks earn",  "diamonds: spend them on new songs,",
                           "music buttons and instruments.",      "",
                           "Three misses and the run is over.",   "",
                           "Or play the columns with D F J K."};
    float y = 180;
    ui::Text* last = nullptr;
    for (const char* line : lines) {
        if (*line)
            last = &widgets::text(scene, &box, "Line", kCentre, {0, y}, {420, 34}, line, 24,
                                  Color::hex(0xDCE6FF));
        y -= *line ? 34 : 18;
    }
    // The last line names the column keys as they are bound now.
    auto& keyLine = last->gameObject().add<ColumnKeysHint>();
    keyLine.label = last;
    keyLine.before = "Or play the columns with ";
    keyLine.after = ".";
    auto& tutorial = panel.add<TutorialControls>();
    tutorial.PPInfo = keys::TSplash;
    auto& ok =
        widgets::button(scene, &box, "Close", kBottom, {0, 62}, {260, 80}, "LET'S PLAY", "ui.button.gold");
    ok.onClick.bind(&tutorial, &TutorialControls::OnClickPanelController, static_cast<GameObject*>(nullptr));
    widgets::backButton(panel, ok);
    return panel;
}

// Asked when Esc finds nothing else to close: leaving the game is one step back from here.
void quitPanel(Scene& scene, GameObject* canvas) {
    GameObject& panel = widgets::modalPanel(scene, canvas, "Quit Panel", {460, 330}, "QUIT TILEFALL?");
    GameObject& box = widgets::panelBox(panel);
    widgets::text(scene, &box, "Line", kCentre, {0, 30}, {420, 34}, "Your progress is saved.", 24,
                  Color::hex(0xDCE6FF));
    auto& quit = panel.add<QuitController>();
    quit.quitPanel = &panel;
    auto& cancel =
        widgets::button(scene, &box, "Cancel", kBottom, {-110, 60}, {200, 76}, "CANCEL", "ui.button.grey");
    cancel.onClick.bind(&quit, &QuitController::OnClickCloseQuitPanel);
    auto& yes = widgets::button(scene, &box, "Quit", kBottom, {110, 60}, {200, 76}, "QUIT", "ui.button.gold");
    yes.onClick.bind(&quit, &QuitController::OnClickQuitButton);
    widgets::backButton(panel, cancel);
    widgets::backKey(scene, nullptr).onBack.bind(&quit, &QuitController::OnClickOpenQuitPanel);
}

}  // namespace

void buildMainMenuScene(Scene& scene) {
    // The first scene of a session, which no picture is drawn ahead of: its three large pictures
    // are drawn side by side.
    art::drawTogether({"ui.bg.menu", "ui.logo", "ui.loading"});
    GameObject& canvas = widgets::overlayCanvas(scene, "Menu Canvas", 0);
    widgets::fill(scene, &canvas, "Background", "ui.bg.menu", Color::white()).raycastTarget = false;

    // Balances, the balance button beside them and the settings. The balance button is a tester's
    // tool, not a shop: a grey spanner, with nothing of a price or a "buy" about it, and only in a
    // developer build (build_options.h), as a player's gold is worth something on the leaderboard.
    ui::Text& gold = widgets::balanceLabel(scene, &canvas, "Gold", {0, 1}, {100, -46}, "coin");
    ui::Text& diamonds = widgets::balanceLabel(scene, &canvas, "Diamonds", {0, 1}, {290, -46}, "diamond");
    ui::Button* hack = nullptr;
    if constexpr (kDeveloperTools)
        hack = &widgets::button(scene, &canvas, "Balance Button", {1, 1}, {-120, -46}, {52, 52}, "",
                                "ui.button.grey", "wrench.icon");
    ui::Button& settingsButton = widgets::button(scene, &canvas, "Settings Button", {1, 1}, {-52, -46},
                                                 {64, 64}, "", "ui.button.cyan", "settings.icon");

    auto& logo = widgets::image(scene, &canvas, "Logo", kTop, {0, -250}, {460, 250}, "ui.logo");
    logo.preserveAspect = true;
    logo.raycastTarget = false;
    widgets::text(scene, &canvas, "Tagline", kTop, {0, -400}, {460, 40}, "Tap the tiles. Feel the beat.", 26,
                  Color::hex(0xBFE9FF));

    GameObject& controllerObject = scene.create("Scene Controller", &canvas);
    auto& controller = controllerObject.add<SceneController>();

    ui::Button& songs = widgets::button(scene, &canvas, "Songs Button", kCentre, {0, -60}, {400, 116},
                                        "SONGS", "ui.button.gold", "music.note");
    songs.onClick.bind(&controller, &SceneController::OnClickMusicSetScene);
    widgets::text(scene, &canvas, "Songs Hint", kCentre, {0, -138}, {420, 30}, "Play along to built-in songs",
                  22, Color::hex(0xFFE8A3));
    ui::Button& melody = widgets::button(scene, &canvas, "Melody Button", kCentre, {0, -240}, {400, 116},
                                         "MELODY MAKER", "ui.button.cyan", "instrument.0");
    melody.onClick.bind(&controller, &SceneController::OnClickNoteMakingScene);
    widgets::text(scene, &canvas, "Melody Hint", kCentre, {0, -318}, {420, 30},
                  "Write a melody, then play it", 22, Color::hex(0xBFE9FF));

    auto& balances = canvas.add<MainMenuBalances>();
    balances.gold = &gold;
    balances.diamonds = &diamonds;

    buildLeaderboard(scene, &canvas, 10);

    GameObject& tutorialCanvas = widgets::overlayCanvas(scene, "Tutorial Canvas", 20);
    GameObject& tutorial = tutorialPanel(scene, &tutorialCanvas);

    GameObject& settingsCanvas = widgets::overlayCanvas(scene, "Settings Canvas", 30);
    SettingsPanel& settings = settings_scene::buildSettingsPanel(scene, &settingsCanvas);
    settingsButton.onClick.bind(&settings, &SettingsPanel::OnClickOpen);
    // The balances on screen stay as they are until the next scene: say what the button did.
    Toast& notice = widgets::toast(scene, &settingsCanvas);
    if (hack)
        hack->onClick.bind(&notice, &Toast::Show,
                           std::string("Test balances: 10,000,000 gold and 10,000 diamonds"));

    GameObject& quitCanvas = widgets::overlayCanvas(scene, "Quit Canvas", 30);
    quitPanel(scene, &quitCanvas);

    controller._loadingController = &widgets::loadingScreen(scene, 40);
    controller.tutorialMain = &tutorial;
    controller.hackButton = hack;
}

}  // namespace tf
