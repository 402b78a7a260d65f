#pragma once
// Turns a scene into a draw list: world sprites and particles through the camera, then the UI
// canvases on top.
#include "platform/ui/draw_list.h"

namespace tf {

class Scene;
class GameObject;
class TextCache;

void paintScene(Scene& scene, DrawList& out, TextCache& text);
// Paints only the UI canvases of `scene` on top of what `out` holds (an overlay of its own).
void paintOverlay(Scene& scene, DrawList& out, TextCache& text);
// The topmost UI object under a canvas point that takes pointer hits, or nullptr.
GameObject* uiHitTest(Scene& scene, Vec2 canvasPos);

}  // namespace tf
