#pragma once
// The pieces of the song game scene ("ReadyMusic"), built in song_game_*.cpp and wired together
// in song_game_scene.cpp.
#include "platform/core/math.h"
#include "platform/core/scene.h"
#include "scenes/shared/game_scene_core.h"

namespace tf {
class Animator;
class AudioSource;
class SettingsPanel;
class SpriteRenderer;
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui
class LoadingController;
namespace songmode {
class SongModePlayer;
}
namespace results {
class ResultsPanel;
}
}  // namespace tf

namespace tf::song_game {

// The look that the chosen music button gives the game.
struct Look {
    int theme = 0;  // "bg.song.<theme>", "tile.long.fill.<theme>"
    Color sparks;   // the hit and hold particles
};
Look chosenLook();

// The play field: background, columns of tiles, the miss zone and the empty-field control.
struct Field {
    SpriteRenderer* background = nullptr;
    GameObject* shortSpawner = nullptr;
    GameObject* longSpawner = nullptr;
    game_scene::KeyField keys;  // where the column keys touch
};
Field buildField(Scene& scene, const Look& look);
// What both ways to play stand on: the background, its lines and the empty-field control, with
// the column keys' field. Returns the field's root.
GameObject& buildFieldGround(Scene& scene, Field& field, const Look& look);

// SONG mode's field on that ground: the hit line, the tiles of the song's chart and the judgment
// shown by the line. The backing is the source the chart's clock reads.
songmode::SongModePlayer& buildSongModeField(Scene& scene, Field& field, const Look& look, int song,
                                             AudioSource& backing);

// The display over the field.
struct Hud : game_scene::HudCore {
    GameObject* canvas = nullptr;
    ui::Text* lives = nullptr;
    Animator* livesAnimator = nullptr;
    ui::Image* starFill = nullptr;
    GameObject* cool = nullptr;
    ui::Button* pause = nullptr;
};
Hud buildHud(Scene& scene);

// The panels over the display; their buttons are bound by the scene builder.
struct Panels {
    GameObject* canvas = nullptr;
    GameObject* tutorial = nullptr;
    ui::Button* tutorialOk = nullptr;
    GameObject* pause = nullptr;
    ui::Button* resume = nullptr;
    ui::Button* pauseHome = nullptr;
    ui::Button* pauseSettings = nullptr;
    SettingsPanel* settings = nullptr;
    GameObject* gameOver = nullptr;
    ui::Button* continueGold = nullptr;
    ui::Button* continueAdvert = nullptr;
    ui::Button* playAgain = nullptr;
    ui::Button* gameOverHome = nullptr;
    ui::Button* gameOverBoard = nullptr;  // none for a player's own song
};
// `song`: the song being played, whose board the game-over panel opens.
Panels buildPanels(Scene& scene, ui::Text& runScore, int song);

// SONG mode's results panel (hidden) on the panel canvas; `boardButton` is set to its BOARD button
// when the song has a board.
results::ResultsPanel& buildResultsPanel(Scene& scene, GameObject* canvas, LoadingController& loading,
                                         int song, ui::Button*& boardButton);

// The pooled pop-ups: templates tagged "BonusDia" and "BestScorePartical".
GameObject& diamondPopUpTemplate(Scene& scene);
GameObject& bestScorePopUpTemplate(Scene& scene);

}  // namespace tf::song_game
