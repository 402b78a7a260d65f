#pragma once
// The geometry both game fields share: four columns across the whole width of the design screen,
// drawn with world-space pictures. A field's root object carries `SetSize`, which stretches it
// across the width of any other screen.
#include <string_view>

#include "platform/core/scene.h"
#include "platform/ui/image.h"

namespace tf {
class SpriteRenderer;
}

namespace tf::game_field {

inline constexpr int kColumns = 4;
inline constexpr float kFieldWidth = 2 * 2.8125f;  // world units: the camera's full width at 9:16
inline constexpr float kColumnWidth = kFieldWidth / kColumns;

// The world x of the middle of column `i`, 0 being the leftmost.
constexpr float columnX(int i) { return -kFieldWidth / 2 + kColumnWidth * (float(i) + 0.5f); }

// A picture on `o`, stretched to `size` world units.
SpriteRenderer& worldSprite(GameObject& o, SpritePtr sprite, int order, Vec2 size);
SpriteRenderer& worldSprite(GameObject& o, std::string_view sprite, int order, Vec2 size);

// The thin full-height lines between the columns ("Column Line 1" to "Column Line 3").
void columnLines(Scene& scene, int sortingOrder, float opacity, GameObject* parent);

// The root of a field: everything on it spans the screen's width.
GameObject& fieldRoot(Scene& scene);

}  // namespace tf::game_field
