/*
 * Picks a free column by a running count and resets its tile's position and rotation.
 */
#include "tiles/free_column_search.h"

namespace tf {

GameObject* searchFreeColumn(const GameObject& spawner, int& counter, int limit) {
    for (int i = 0; i < spawner.childCount(); ++i) {
        GameObject* column = spawner.child(i);
        if (column->child(0)->activeSelf()) continue;
        counter += 1;
        // With limit 3 and counter 1, free columns 0 and 2 raise it to 2, then 3, picking column
        // 2.
        if (counter == limit) {
            counter = 0;
            return column;
        }
    }
    return nullptr;
}

GameObject& placeColumnTile(GameObject& column, float offset) {
    GameObject& tile = *column.child(0);
    tile.transform.setPosition(column.transform.position() + Vec2{0, offset});
    tile.transform.localRotation = 0;
    return tile;
}

}  // namespace tf
