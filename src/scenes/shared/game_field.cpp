/*
 * Puts sized pictures on world objects and builds a field's root and the lines between its
 * columns. The worldSprite() that takes a name finds the picture and passes it to the other one,
 * so both set pictures up alike.
 */
#include "scenes/shared/game_field.h"

#include <string>

#include "art/catalog.h"
#include "platform/ui/camera.h"
#include "platform/ui/sprite.h"
#include "progress/set_size.h"

namespace tf::game_field {

SpriteRenderer& worldSprite(GameObject& o, SpritePtr sprite, int order, Vec2 size) {
    auto& r = o.add<SpriteRenderer>();
    r.sprite = std::move(sprite);
    r.sortingOrder = order;
    r.setSize(size);
    return r;
}

SpriteRenderer& worldSprite(GameObject& o, std::string_view sprite, int order, Vec2 size) {
    return worldSprite(o, art::sprite(sprite), order, size);
}

void columnLines(Scene& scene, int sortingOrder, float opacity, GameObject* parent) {
    for (int i = 1; i < kColumns; ++i) {
        GameObject& line = scene.create("Column Line " + std::to_string(i), parent);
        // Counting from 1 leaves the outer edges without a line: the three lines stand at x =
        // -1.40625, 0 and 1.40625, each on the border of two columns.
        line.transform.localPosition = {-kFieldWidth / 2 + kColumnWidth * float(i), 0};
        auto& sprite =
            worldSprite(line, "field.column.line", sortingOrder, {0.08f, 2 * Camera::orthographicSize});
        sprite.color = Color{1, 1, 1, opacity};
        sprite.backdropLayer = true;
    }
}

GameObject& fieldRoot(Scene& scene) {
    GameObject& field = scene.create("Field");
    field.add<SetSize>();
    return field;
}

}  // namespace tf::game_field
