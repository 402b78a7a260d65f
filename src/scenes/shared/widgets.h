#pragma once
// Builders for the pieces every scene has: canvases, pictures, labels, buttons, panels, the
// loading screen, the warning panel and the balance labels.
#include <string>
#include <string_view>

#include "platform/core/scene.h"
#include "platform/ui/ui.h"

namespace tf {
class BackKey;
class LoadingController;
class ResumeCountIn;
class Toast;
class WarningPanelController;
}  // namespace tf

namespace tf::widgets {

// A screen-covering canvas drawn above lower sorting orders.
GameObject& overlayCanvas(Scene& scene, std::string name, int sortingOrder);

// An image with a catalogue sprite ("" for a solid rectangle of `color`).
ui::Image& image(Scene& scene, GameObject* parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size,
                 std::string_view sprite, Color color = Color::white());
// A full-parent picture (backgrounds, dimmers).
ui::Image& fill(Scene& scene, GameObject* parent, std::string name, std::string_view sprite, Color color);

ui::Text& text(Scene& scene, GameObject* parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size,
               std::string value, int fontSize, Color color = Color::white(), bool bold = false);

// A button picture with a centred label (label "" for an icon button with `icon`).
ui::Button& button(Scene& scene, GameObject* parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size,
                   std::string label, std::string_view sprite = "ui.button", std::string_view icon = "",
                   Color tint = Color::white());
ui::Text* buttonLabel(ui::Button& b);
// Button `slot` (from the left) of `count` side by side across a panel box's bottom row, centred
// at `y` below the box's top: the row keeps the width of the panel's wide buttons, and the labels
// go without icons, at a size that leaves them well inside their buttons.
ui::Button& rowButton(Scene& scene, GameObject* box, std::string name, int slot, int count, float y,
                      std::string label, std::string_view sprite = "ui.button", Color tint = Color::white());

// A hidden panel with a dimmed backdrop that swallows touches, and a framed box in the middle.
// Returns the panel object; its box is child "Box". Esc does nothing while it is the topmost
// panel, until `backButton` names its way back.
GameObject& modalPanel(Scene& scene, GameObject* canvas, std::string name, Vec2 boxSize, std::string title);
GameObject& panelBox(GameObject& panel);
// The button that Esc presses while `panel` is the topmost panel shown.
void backButton(GameObject& panel, ui::Button& back);
// Esc for the scene: panels first, then `back` (null: bind the key's onBack instead).
BackKey& backKey(Scene& scene, ui::Button* back);

// The 3-2-1 count-in over a game's field, hidden until it counts, on a canvas of its own. Put it
// under the display (whose pause button stays usable) and over the field, whose touches it takes:
// nothing is hit or missed while time stands still.
ResumeCountIn& countIn(Scene& scene, int sortingOrder);

// The loading screen (hidden until a change of scene starts) with its controller, on its own
// "Loading Canvas" drawn above every lower sorting order.
LoadingController& loadingScreen(Scene& scene, int sortingOrder);

// The warning panel: hidden, with the pictures for reasons 0 to 6 and a close button.
WarningPanelController& warningPanel(Scene& scene, GameObject* canvas);

// Makes every picture and label under `root` let touches through to what lies below, except the
// buttons and sliders (with all under them): a game's display must not swallow touches meant for
// the tiles.
void letTouchesThrough(GameObject& root);

// Scene glue for buttons that only open or close a panel, with the ordinary click.
class PanelSwitch : public ComponentOf<PanelSwitch> {
public:
    GameObject* panel = nullptr;
    void Show();
    void Hide();
    void remap(const CloneMap& m) override { m(panel); }
};

// A hidden message strip on `canvas` with its Toast, shown by Toast::Show for a moment.
Toast& toast(Scene& scene, GameObject* canvas, Vec2 pos = {0, 150});

// A coin or diamond icon with a balance beside it.
ui::Text& balanceLabel(Scene& scene, GameObject* parent, std::string name, Vec2 anchor, Vec2 pos,
                       std::string_view icon);

}  // namespace tf::widgets
