#pragma once
// The settings panel, built on a scene's panel canvas: over the main menu, and over the pause
// panels of the three games.
#include "platform/core/scene.h"

namespace tf {
class SettingsPanel;
}

namespace tf::settings_scene {

// A hidden "Settings Panel" on `canvas`, drawn above what was built on it before. Open it with
// the returned controller's OnClickOpen.
SettingsPanel& buildSettingsPanel(Scene& scene, GameObject* canvas);

}  // namespace tf::settings_scene
