// Placeholder builders so the game links while a scene is being written; each real builder in its
// own file replaces its placeholder.
#include "scenes/scenes.h"

namespace tf {
__attribute__((weak)) void buildMainMenuScene(Scene&) {}
__attribute__((weak)) void buildSongMenuScene(Scene&) {}
__attribute__((weak)) void buildMelodyMenuScene(Scene&) {}
__attribute__((weak)) void buildScoredMelodyGameScene(Scene&) {}
__attribute__((weak)) void buildFreeMelodyGameScene(Scene&) {}
__attribute__((weak)) void buildSongGameScene(Scene&) {}
}  // namespace tf
