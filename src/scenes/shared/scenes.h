#pragma once
// The scene list: builders by build index.
#include "platform/core/scene.h"

namespace tf {

inline constexpr int kMainMenuScene = 0;
inline constexpr int kSongMenuScene = 1;
inline constexpr int kMelodyMenuScene = 2;
inline constexpr int kScoredMelodyScene = 3;
inline constexpr int kFreeMelodyScene = 4;
inline constexpr int kSongGameScene = 5;

void buildMainMenuScene(Scene& scene);
void buildSongMenuScene(Scene& scene);
void buildMelodyMenuScene(Scene& scene);
void buildScoredMelodyGameScene(Scene& scene);
void buildFreeMelodyGameScene(Scene& scene);
void buildSongGameScene(Scene& scene);

// Registers the six scenes and the resource templates ("GameAssets"). Safe to call twice.
void registerGameScenes();

}  // namespace tf
