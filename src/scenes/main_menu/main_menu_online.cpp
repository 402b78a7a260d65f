/*
 * Builds the leaderboard's canvas, its panels and the menu button that opens it, and wires them to
 * one PlayfabManager. Each panel builder creates its widgets, stores the labels the manager needs
 * in the manager's fields, and returns the panel for buildLeaderboard to store. Buttons that only
 * show or hide a panel go to a PanelSwitch; those that submit a name or open or close the
 * leaderboard go to the manager. The manager must therefore exist before any panel is built.
 */
#include "scenes/main_menu/main_menu_online.h"

#include "art/catalog.h"
#include "online/playfab_manager.h"
#include "scenes/shared/widgets.h"
#include "soundgen/content_sounds.h"

namespace tf {

namespace {

// Anchors are fractions of the parent with y 1 at the top, so an offset from kTop needs a negative
// y to move down into it.
const Vec2 kTop{0.5f, 1}, kCentre{0.5f, 0.5f}, kBottom{0.5f, 0}, kLeft{0, 0.5f}, kRight{1, 0.5f};
const Color kBody = Color::hex(0xDCE6FF);
const Color kGoldText = Color::hex(0xFFE08A);
const Color kViolet = Color::hex(0x9D8CFF);  // the white button picture, tinted as in the game's pause panel

// A framed text field with a hint shown while it is empty; returns the label holding the text.
ui::Text& nameField(Scene& scene, GameObject* parent, Vec2 pos) {
    // The frame's own object carries the input field, and both labels are its children.
    ui::Image& frame = widgets::image(scene, parent, "Name Field", kCentre, pos, {400, 76}, "ui.input");
    GameObject& o = frame.gameObject();
    auto& field = o.add<ui::InputField>();
    // The limit comes from the manager's own constant, so the field and the manager cannot drift
    // apart.
    field.characterLimit = PlayfabManager::kLongestName;
    auto& hint = widgets::text(scene, &o, "Placeholder", kCentre, {}, {360, 56}, "Tap to type your name", 24,
                               Color::hex(0x9AA8C8));
    auto& typed = widgets::text(scene, &o, "Text", kCentre, {}, {360, 56}, "", 28, Color::white(), true);
    field.placeholder = &hint;
    field.textComponent = &typed;
    // Set only after both labels are linked, so the field has them when it takes its empty
    // starting text.
    field.setText("");
    return typed;
}

// Adds a new source on every call, so one object can carry several; keep the returned reference to
// tell them apart. The clip is nullptr when the named sound file is absent.
AudioSource& speaker(GameObject& o, const char* sound, float volume) {
    auto& source = o.add<AudioSource>();
    source.clip = content::uiSound(sound);
    source.setVolume(volume);
    return source;
}

GameObject& namePanel(Scene& scene, GameObject* canvas, PlayfabManager& pm) {
    GameObject& panel = widgets::modalPanel(scene, canvas, "Name Panel", {470, 390}, "Choose your name");
    GameObject& box = widgets::panelBox(panel);
    widgets::text(scene, &box, "Hint", kCentre, {0, 66}, {420, 60},
                  "It shows beside your gold on the leaderboard.", 22, kBody)
        .wrap = true;
    // This field belongs to the first choice of a name; the rename panel fills nameInputText2, so
    // each submit method has its own label.
    pm.nameInputText = &nameField(scene, &box, {0, -22});
    // The name can wait: without the service, or without a wish to choose one now, the player
    // still goes on to play, and is asked again on the next visit to this menu.
    auto& close = panel.add<widgets::PanelSwitch>();
    close.panel = &panel;
    auto& later =
        widgets::button(scene, &box, "Later", kBottom, {-108, 66}, {196, 80}, "LATER", "ui.button.grey");
    later.onClick.bind(&close, &widgets::PanelSwitch::Hide);
    // LATER, not SAVE, is the panel's back button, so stepping back does not submit a name.
    widgets::backButton(panel, later);
    auto& ok =
        widgets::button(scene, &box, "Submit", kBottom, {108, 66}, {196, 80}, "SAVE", "ui.button.gold");
    // SAVE only calls the manager. Nothing bound here hides the panel, unlike LATER.
    ok.onClick.bind(&pm, &PlayfabManager::SubmitNameButton);
    return panel;
}

// Laid out like the first name panel but tied to the second input label and to its own submit
// method. RENAME on the leaderboard opens it, through a switch that buildLeaderboard completes.
GameObject& changeNamePanel(Scene& scene, GameObject* canvas, PlayfabManager& pm) {
    GameObject& panel =
        widgets::modalPanel(scene, canvas, "Change Name Panel", {470, 390}, "Change your name");
    GameObject& box = widgets::panelBox(panel);
    widgets::text(scene, &box, "Hint", kCentre, {0, 66}, {420, 60},
                  "Your new name replaces the old one everywhere.", 22, kBody)
        .wrap = true;
    pm.nameInputText2 = &nameField(scene, &box, {0, -22});
    auto& close = panel.add<widgets::PanelSwitch>();
    close.panel = &panel;
    auto& cancel =
        widgets::button(scene, &box, "Cancel", kBottom, {-108, 66}, {196, 80}, "CANCEL", "ui.button.grey");
    cancel.onClick.bind(&close, &widgets::PanelSwitch::Hide);
    widgets::backButton(panel, cancel);
    auto& ok =
        widgets::button(scene, &box, "Submit", kBottom, {108, 66}, {196, 80}, "SAVE", "ui.button.gold");
    ok.onClick.bind(&pm, &PlayfabManager::SubmitChangeNameButton);
    return panel;
}

GameObject& errorPopup(Scene& scene, GameObject* canvas, PlayfabManager& pm) {
    // The panel's own title stays empty because the heading is errorText1, a label the manager
    // holds and can reword along with the two below it.
    GameObject& panel = widgets::modalPanel(scene, canvas, "Error Popup", {450, 420}, "");
    GameObject& box = widgets::panelBox(panel);
    pm.errorText1 = &widgets::text(scene, &box, "Error Title", kTop, {0, -52}, {410, 56}, "Connection error!",
                                   34, Color::hex(0xFF9C8A), true);
    pm.errorText2 = &widgets::text(scene, &box, "Error Message", kCentre, {0, 36}, {400, 110},
                                   "The leaderboard could not be reached.", 26, Color::white());
    // The message may run to several lines inside its 110 high box, which spans y -19 to 91; the
    // hint below starts at -28, so the two boxes do not meet.
    pm.errorText2->wrap = true;
    pm.errorText3 = &widgets::text(scene, &box, "Error Hint", kCentre, {0, -48}, {400, 40},
                                   "Your gold is safe; try again later.", 22, kBody);
    auto& close = panel.add<widgets::PanelSwitch>();
    close.panel = &panel;
    auto& ok = widgets::button(scene, &box, "Close", kBottom, {0, 62}, {220, 76}, "OK", "ui.button.cyan");
    ok.onClick.bind(&close, &widgets::PanelSwitch::Hide);
    widgets::backButton(panel, ok);
    return panel;
}

GameObject& rowTemplate(Scene& scene) {
    // A template for the manager's rowPrefab, with its texts left empty. Its width of 452 is the
    // 460 of the list less a padding of 4 on both sides; change them together.
    GameObject& row = scene.createTemplate("Leaderboard Row");
    row.add<ui::RectTransform>().place(kTop, {}, {452, 50});
    auto& bg = row.add<ui::Image>();
    bg.sprite = art::sprite("ui.panel.light");
    bg.type = ui::Image::Type::Sliced;
    // The row's background takes no pointer input.
    bg.raycastTarget = false;
    // Hierarchy order is what the leaderboard fills: rank, name, score.
    widgets::text(scene, &row, "Rank", kLeft, {36, 0}, {56, 40}, "", 24, kGoldText, true);
    auto& name = widgets::text(scene, &row, "Name", kLeft, {200, 0}, {250, 40}, "", 24, Color::white(), true);
    name.align = ui::Text::Align::Left;
    auto& score =
        widgets::text(scene, &row, "Score", kRight, {-114, 0}, {136, 40}, "", 24, Color::white(), true);
    // The name's box covers x 75 to 325 of the row and the score's 270 to 406. Aligning them to
    // opposite sides keeps ordinary texts apart where the boxes overlap.
    score.align = ui::Text::Align::Right;
    widgets::image(scene, &row, "Coin", kRight, {-22, 0}, {30, 30}, "coin").preserveAspect = true;
    return row;
}

// Gives the manager the list's parent and the row template, and hands the RENAME switch back
// through `rename`, since the panel it must show is built later.
GameObject& leaderboardPanel(Scene& scene, GameObject* canvas, PlayfabManager& pm,
                             widgets::PanelSwitch*& rename) {
    GameObject& panel = widgets::modalPanel(scene, canvas, "Leaderboard Panel", {500, 800}, "Leaderboard");
    GameObject& box = widgets::panelBox(panel);
    widgets::image(scene, &box, "Trophy", kTop, {-170, -44}, {56, 56}, "trophy").preserveAspect = true;
    widgets::image(scene, &box, "Trophy 2", kTop, {170, -44}, {56, 56}, "trophy").preserveAspect = true;
    auto header = [&](const char* name, Vec2 anchor, Vec2 pos, float w, const char* label,
                      ui::Text::Align a) {
        auto& t =
            widgets::text(scene, &box, name, anchor, pos, {w, 30}, label, 20, Color::hex(0x9AA8C8), true);
        t.align = a;
    };
    header("Rank Header", {0, 1}, {60, -100}, 60, "#", ui::Text::Align::Center);
    header("Name Header", {0, 1}, {220, -100}, 250, "PLAYER", ui::Text::Align::Left);
    header("Score Header", {1, 1}, {-92, -100}, 110, "GOLD", ui::Text::Align::Right);
    GameObject& rows = ui::rectObject(scene, "Rows", &box, kTop, {0, -120}, {460, 0});
    rows.get<ui::RectTransform>()->pivot = {0.5f, 1};
    auto& layout = rows.add<ui::VerticalLayout>();
    // With rows 50 high, each starts 56 below the one before: the third begins 4 + 2 * 56 = 116
    // below the top of the list.
    layout.spacing = 6;
    layout.padding = 4;
    pm.rowsParent = &rows;
    pm.rowPrefab = &rowTemplate(scene);

    rename = &panel.add<widgets::PanelSwitch>();
    auto& change = widgets::button(scene, &box, "Change Name", kBottom, {-112, 64}, {210, 80}, "RENAME",
                                   "ui.button.cyan");
    // Binds the switch itself, not its target, so the target can still be filled in afterwards.
    change.onClick.bind(rename, &widgets::PanelSwitch::Show);
    auto& close =
        widgets::button(scene, &box, "Close", kBottom, {112, 64}, {210, 80}, "CLOSE", "ui.button.gold");
    // Closing goes through the manager, not a PanelSwitch as on the other panels.
    close.onClick.bind(&pm, &PlayfabManager::OnClickLeaderboardExit);
    widgets::backButton(panel, close);
    return panel;
}

}  // namespace

// Creates the manager first, then the button and the panels that bind to it. The manager sits on
// the leaderboard's canvas, while the button and the logging-in line go on the menu's.
PlayfabManager& buildLeaderboard(Scene& scene, GameObject* menu, int sortingOrder) {
    GameObject& canvas = widgets::overlayCanvas(scene, "Leaderboard Canvas", sortingOrder);
    GameObject& o = scene.create("Playfab Manager", &canvas);
    auto& pm = o.add<PlayfabManager>();
    pm.clickAudioSource = &speaker(o, "OnClick", 0.25f);
    pm.errorAudioSource = &speaker(o, "warning", 0.5f);

    auto& open = widgets::button(scene, menu, "Leaderboard Button", kBottom, {0, 84}, {380, 90},
                                 "LEADERBOARD", "ui.button", "trophy", kViolet);
    open.onClick.bind(&pm, &PlayfabManager::OnClickUpdateLeaderboard);
    ui::Text& logging = widgets::text(scene, menu, "Logging In", kTop, {0, -100}, {400, 30}, "Logging in...",
                                      22, Color::hex(0xBFE9FF));
    // The manager gets the line's whole object rather than its Text.
    pm.loggingText = &logging.gameObject();

    // Drawn in this order, so a popup always lies over the panel it reports on.
    widgets::PanelSwitch* rename = nullptr;
    pm.leaderboardPanel = &leaderboardPanel(scene, &canvas, pm, rename);
    pm.changeNamePanel = &changeNamePanel(scene, &canvas, pm);
    // Completes the RENAME switch, which has had no target until now; this must follow both panel
    // builders, as one makes the switch and the other its panel.
    rename->panel = pm.changeNamePanel;
    pm.displayPanel = &namePanel(scene, &canvas, pm);
    pm.popupErrorWindow = &errorPopup(scene, &canvas, pm);
    return pm;
}

}  // namespace tf
