#pragma once
// Keeps the play field supplied with short tiles: each column of this spawner owns one tile,
// which is moved back above its column, dressed and switched on again.
#include <vector>

#include "platform/core/object.h"
#include "platform/ui/image.h"

namespace tf {

class SpawnerControls : public ComponentOf<SpawnerControls> {
public:
    float minTile = -5;  // lowest starting offset above the column
    float maxTile = 10;  // highest starting offset above the column
    std::vector<SpritePtr> randomSprite;
    int spawnTileTime = 0;  // free columns counted since the last pick

    SpawnerControls();
    void start() override;

    // One spawn step; it runs itself again 0.01 s later while a look-ahead finds a column.
    void SpawnUntil();
    GameObject* SetFreePosition();
};

}  // namespace tf
