// The melody game's panels: pause, game over (scored game) and "List Panel", which shows the
// melody being played.
#include <algorithm>
#include <string>

#include "art/palette.h"
#include "melody/notes_menu_spawn_controls.h"
#include "platform/core/services.h"
#include "platform/ui/ui.h"
#include "progress/keys.h"
#include "progress/settings_panel.h"
#include "scenes/melody_game/melody_game_parts.h"
#include "scenes/shared/settings_parts.h"
#include "scenes/shared/widgets.h"

namespace tf::melody_game {

namespace {

// Builds the panels of both melody games on one canvas and returns pointers to the panels and
// their buttons. The list panel is a snapshot of the melody taken at build time, while the
// game-over score is read afresh whenever that panel is enabled. Most buttons leave here unbound
// for the scene builder; the settings button is joined to its panel at once, since both ends exist
// here. The game-over part is built only for the scored game.
constexpr Vec2 kTop{0.5f, 1}, kCentre{0.5f, 0.5f}, kBottom{0.5f, 0};
// Above the display's canvas at 10 and below the loading screen at 50.
constexpr int kPanelOrder = 20;
const Color kSoftText = Color::hex(0xDCEBFF);
// With kChipRows this caps the list at 48 chips.
constexpr int kChipsPerRow = 8;
constexpr int kChipRows = 6;

// The run's score as the game-over panel opens.
class RunScoreLabel : public ComponentOf<RunScoreLabel> {
public:
    ui::Text* label = nullptr;
    // Reads the stored score, so keys::Skor must be written before the panel is activated; a later
    // change shows only at the next opening.
    void onEnable() override { label->text = std::to_string(prefs().getInt(keys::Skor)); }
    // Sends the pointer through the clone map, so a copied panel writes to its own label and not
    // to the original's.
    void remap(const CloneMap& m) override { m(label); }
};

// Notes are semitones counted from 1 at Do, with 0 for a rest. The gaps follow the major scale: Mi
// to Fa is one step (5 to 6), Fa to Sol two (6 to 8). Values between the named notes, such as 2 or
// 7, give "?".
const char* noteName(int semitone) {
    switch (semitone) {
        case 0:
            return "-";
        case 1:
            return "Do";
        case 3:
            return "Re";
        case 5:
            return "Mi";
        case 6:
            return "Fa";
        case 8:
            return "Sol";
        case 10:
            return "La";
        case 12:
            return "Si";
        default:
            return "?";
    }
}

// Turns a semitone into its place in the scale: 6 is found at index 3 and takes kNotes[3], the
// colour of the fourth toggle in the melody maker's note row. Rests and values outside the scale
// fall through to grey.
Color noteColour(int semitone) {
    const int notes[] = {1, 3, 5, 6, 8, 10, 12};
    for (int i = 0; i < 7; ++i)
        if (notes[i] == semitone) return art::palette::kNotes[std::size_t(i)];
    return Color::hex(0x64748B);
}

void buildPause(Scene& scene, Panels& p) {
    GameObject& panel = widgets::modalPanel(scene, p.canvas, "Pause Panel", {440, 640}, "PAUSED");
    GameObject& box = widgets::panelBox(panel);
    p.resume = &widgets::button(scene, &box, "Resume", kCentre, {0, 150}, {330, 84}, "RESUME",
                                "ui.button.cyan", "play.icon");
    p.pauseAgain = &widgets::button(scene, &box, "Play Again", kCentre, {0, 50}, {330, 84}, "PLAY AGAIN",
                                    "ui.button.gold", "restart.icon");
    p.pauseMaker = &widgets::button(scene, &box, "Melody Maker", kCentre, {0, -50}, {330, 84}, "MELODY MAKER",
                                    "ui.button.cyan", "music.note");
    p.pauseSettings = &widgets::button(scene, &box, "Settings", kCentre, {0, -146}, {330, 74}, "SETTINGS",
                                       "ui.button.grey", "settings.icon");
    p.pauseHome = &widgets::button(scene, &box, "Home", kCentre, {0, -236}, {330, 74}, "HOME",
                                   "ui.button.grey", "home.icon");
    p.pause = &panel;
}

// Without this call gameOver, again, maker and home stay nullptr, so the scene builder binds these
// buttons only in the scored game.
void buildGameOver(Scene& scene, Panels& p) {
    GameObject& panel = widgets::modalPanel(scene, p.canvas, "Game Over Panel", {460, 600}, "GAME OVER");
    GameObject& box = widgets::panelBox(panel);
    widgets::text(scene, &box, "Line", kTop, {0, -100}, {400, 32}, "A note got away!", 24, kSoftText);
    widgets::text(scene, &box, "Score Caption", kTop, {0, -150}, {300, 34}, "SCORE", 24, kSoftText, true);
    auto& score =
        widgets::text(scene, &box, "Run Score", kTop, {0, -204}, {360, 76}, "0", 64, Color::white(), true);
    // The component sits on the panel itself so that opening the panel enables it. The label must
    // be set before then, as onEnable writes straight through it.
    panel.add<RunScoreLabel>().label = &score;
    p.again = &widgets::button(scene, &box, "Play Again", kTop, {0, -310}, {360, 86}, "PLAY AGAIN",
                               "ui.button.gold", "restart.icon");
    p.maker = &widgets::button(scene, &box, "Melody Maker", kTop, {0, -410}, {360, 86}, "MELODY MAKER",
                               "ui.button.cyan", "music.note");
    p.home = &widgets::button(scene, &box, "Home", kTop, {0, -506}, {360, 74}, "HOME", "ui.button.grey",
                              "home.icon");
    p.gameOver = &panel;
}

// The melody as coloured chips, one per note in playing order, as many as fit.
void buildList(Scene& scene, Panels& p) {
    const auto& melody = NotesMenuSpawnControls::createUserNota;
    const int shown = std::min(int(melody.size()), kChipsPerRow * kChipRows);
    // Rounds up to whole rows: 20 notes give (20 + 7) / 8 = 3. An empty melody would give 0, so
    // one row's height is kept.
    const int chipRows = std::max(1, (shown + kChipsPerRow - 1) / kChipsPerRow);
    // The height follows the rows: 446 for three, 632 for the full six.
    GameObject& panel =
        widgets::modalPanel(scene, p.canvas, "List Panel", {490, 260 + 62 * float(chipRows)}, "YOUR MELODY");
    GameObject& box = widgets::panelBox(panel);
    for (int i = 0; i < shown; ++i) {
        const int v = melody[std::size_t(i)];
        // Columns run from -189 to 189, centred on the panel. Chip index 9 is column 1 of row 1,
        // at -135, -192.
        const Vec2 pos{-189 + 54 * float(i % kChipsPerRow), -130 - 62 * float(i / kChipsPerRow)};
        auto& chip = widgets::image(scene, &box, "Note " + std::to_string(i + 1), kTop, pos, {48, 52},
                                    "ui.button", noteColour(v));
        widgets::text(scene, &chip.gameObject(), "Name", kCentre, {}, {46, 30}, noteName(v), 18,
                      Color::white(), true);
    }
    // Counts the whole melody, not just the chips: 50 notes read "50 notes, the first 48 shown".
    std::string summary = std::to_string(melody.size()) + (melody.size() == 1 ? " note" : " notes");
    if (int(melody.size()) > shown) summary += ", the first " + std::to_string(shown) + " shown";
    widgets::text(scene, &box, "Summary", kTop, {0, -90}, {440, 30}, summary, 22, kSoftText);
    p.listResume = &widgets::button(scene, &box, "Resume", kBottom, {0, 62}, {300, 80}, "RESUME",
                                    "ui.button.cyan", "play.icon");
    p.list = &panel;
}

}  // namespace

Panels buildPanels(Scene& scene, bool scored) {
    Panels p;
    p.canvas = &widgets::overlayCanvas(scene, "Panels", kPanelOrder);
    buildList(scene, p);
    buildPause(scene, p);
    if (scored) buildGameOver(scene, p);
    p.settings = &settings_scene::buildSettingsPanel(scene, p.canvas);
    // Needs buildPause to have run, since that creates pauseSettings.
    p.pauseSettings->onClick.bind(p.settings, &SettingsPanel::OnClickOpen);
    return p;
}

}  // namespace tf::melody_game
