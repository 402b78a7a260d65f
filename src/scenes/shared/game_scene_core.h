#pragma once
// What every game scene builds beside its own field and panels: the game controller, which
// pauses, pays out the birds and bonus diamonds and leaves for other scenes, and the bank, which
// keeps the balances and the run score on the display.
#include <array>
#include <string>

#include "platform/core/scene.h"

namespace tf {
class LoadingController;
class ReadyMusicGameController;
class ResumeCountIn;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace tf

namespace tf::game_scene {

// The part of a game's display that the game controller and the bank write to; each game's own
// display extends it.
struct HudCore {
    ui::Text* score = nullptr;  // nullptr where the game keeps no score
    ui::Text* gold = nullptr;
    ui::Text* diamonds = nullptr;
    std::array<GameObject*, 3> birds{};
    Transform* diamondMarker = nullptr;  // where diamond pop-ups appear (world)
};

// The game controller (tagged "ReadyMusicGameController") and after it the bank, because the
// bank looks the controller up by that tag when it wakes. The objects get the names given, and
// the controller is returned for the scene's own wiring.
ReadyMusicGameController& buildControllerAndBank(Scene& scene, std::string controllerName,
                                                 std::string bankName, const HudCore& hud,
                                                 GameObject* pausePanel, LoadingController& loading);

// Where the column keys put their fingers (world y): the part of the field between the display's
// bars, and the spot of a column that has no tile to touch.
struct KeyField {
    float bottom = -5;
    float top = 5;
    float empty = -2.5f;
    const Transform* field = nullptr;  // the field's root: the columns stretch with it
};

// A game on a desktop: the count-in that RESUME runs (under the display, at `countInOrder`), the
// pause when the window is left, Esc, and the column keys. Returns the count-in, already handed to
// the controller.
ResumeCountIn& buildDesktopControls(Scene& scene, ReadyMusicGameController& game, ui::Button& pause,
                                    const KeyField& field, int countInOrder);

}  // namespace tf::game_scene
