// Scene 2 until the melody maker arrives: a note that it is coming, and the way home.
#include "progress/loading_controller.h"
#include "scenes/scenes.h"
#include "scenes/widgets.h"

namespace tf {

// Registered as scene 2 by the scene list until the melody-maker menu replaces it.
void buildMelodyPlaceholderScene(Scene& scene);

void buildMelodyPlaceholderScene(Scene& scene) {
    GameObject& canvas = widgets::overlayCanvas(scene, "Menu Canvas", 0);
    widgets::fill(scene, &canvas, "Background", "ui.bg.melody", Color::white()).raycastTarget = false;
    widgets::text(scene, &canvas, "Title", {0.5f, 0.5f}, {0, 120}, {460, 60}, "Melody Maker", 44,
                  Color::hex(0xBFE9FF), true);
    widgets::text(scene, &canvas, "Note", {0.5f, 0.5f}, {0, 50}, {460, 36}, "Coming soon.", 26,
                  Color::white());
    GameObject& loadingCanvas = widgets::overlayCanvas(scene, "Loading Canvas", 40);
    LoadingController& loading = widgets::loadingScreen(scene, &loadingCanvas);
    ui::Button& home = widgets::button(scene, &canvas, "Home Button", {0.5f, 0.5f}, {0, -80}, {260, 84},
                                       "HOME", "ui.button.cyan", "home.icon");
    home.onClick.bind(&loading, &LoadingController::OpenScene, 0);
}

}  // namespace tf
