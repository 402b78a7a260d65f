/*
 * Puts one free column's tile back into play per step: steps run from a routine begun in start,
 * and again through invoke as long as a further search still finds a column.
 */
#include "tiles/spawner_controls.h"

#include "platform/core/services.h"
#include "platform/physics/physics.h"
#include "platform/ui/sprite.h"
#include "tiles/free_column_search.h"

namespace tf {

namespace {
constexpr int kShortTileLimit = 2;
constexpr double kChainDelay = 0.01;
}  // namespace

SpawnerControls::SpawnerControls() { method("SpawnUntil", &SpawnerControls::SpawnUntil); }

void SpawnerControls::start() {
    startRoutine(spawnEverySecond([this] { SpawnUntil(); }));
}

GameObject* SpawnerControls::SetFreePosition() {
    return searchFreeColumn(gameObject(), spawnTileTime, kShortTileLimit);
}

void SpawnerControls::SpawnUntil() {
    GameObject* column = SetFreePosition();
    // Drawn even when nothing is placed, so a seed always gives the same run.
    const float offset = random().range(minTile, maxTile);
    if (column) {
        GameObject& tile = placeColumnTile(*column, offset);
        auto* renderer = tile.get<SpriteRenderer>();
        // A hit leaves the tile faded to clear white with its collider off, so both are undone
        // here before setActive, whose onEnable sets the fall speed.
        renderer->color = Color::white();
        renderer->sprite = randomSprite[std::size_t(random().range(0, int(randomSprite.size())))];
        tile.get<BoxCollider>()->setEnabled(true);
        tile.setActive(true);
    }
    if (SetFreePosition()) invoke("SpawnUntil", kChainDelay);
}

}  // namespace tf
