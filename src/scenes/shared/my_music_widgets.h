#pragma once
// Pieces shared by the panels that bring the player's own music in and out.
#include <string>

#include "platform/core/scene.h"
#include "platform/ui/ui.h"

namespace tf {
class WrappedText;
}

namespace tf::my_music {

// A framed text input with a dimmed placeholder.
ui::InputField& inputBox(Scene& scene, GameObject* parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size,
                         std::string placeholder, int fontSize, int characterLimit);

// `lines` centred labels stacked downwards from `top` (a position under a top anchor).
WrappedText& wrappedText(Scene& scene, GameObject* parent, std::string name, float top, float width,
                         int lines, int fontSize, Color color, int charsPerLine);

}  // namespace tf::my_music
