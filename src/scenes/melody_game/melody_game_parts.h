#pragma once
// The pieces of the two melody games (scenes 3 and 4), built in melody_game_*.cpp and wired
// together in melody_game_scene.cpp.
#include "platform/core/scene.h"
#include "scenes/shared/game_scene_core.h"

namespace tf {
class SettingsPanel;
class SpawnNote;
class GameoverController;
class SpriteRenderer;
namespace ui {
class Button;
class Slider;
class Text;
}  // namespace ui
}  // namespace tf

namespace tf::melody_game {

// Canvas pixels from the bottom edge to the miss line: the bottom bar's height.
inline constexpr float kBottomBarHeight = 110;

// The play field: background, columns, the spawner with its spawn area, the game-over zone and
// the pool of note tiles and pop-ups. `instrument` indexes melody_scene::instruments().
struct Field {
    SpawnNote* spawner = nullptr;
    GameoverController* gameOver = nullptr;
    GameObject* pool = nullptr;
    game_scene::KeyField keys;  // where the column keys touch
};
Field buildField(Scene& scene, int instrument);

// The display over the field; its score is nullptr in the free game.
struct Hud : game_scene::HudCore {
    GameObject* canvas = nullptr;
    ui::Button* pause = nullptr;
    ui::Button* melody = nullptr;  // opens "List Panel"
    ui::Slider* speed = nullptr;
    ui::Text* speedValue = nullptr;
    ui::Button* emptyMelodyBack = nullptr;  // shown only when there is nothing to play
};
Hud buildHud(Scene& scene, bool scored);

// The panels; their buttons are bound by the scene builder.
struct Panels {
    GameObject* canvas = nullptr;
    GameObject* pause = nullptr;
    ui::Button* resume = nullptr;
    ui::Button* pauseAgain = nullptr;
    ui::Button* pauseMaker = nullptr;
    ui::Button* pauseSettings = nullptr;
    ui::Button* pauseHome = nullptr;
    SettingsPanel* settings = nullptr;
    GameObject* gameOver = nullptr;
    ui::Button* again = nullptr;
    ui::Button* maker = nullptr;
    ui::Button* home = nullptr;
    GameObject* list = nullptr;  // "List Panel": the melody being played
    ui::Button* listResume = nullptr;
};
Panels buildPanels(Scene& scene, bool scored);

}  // namespace tf::melody_game
