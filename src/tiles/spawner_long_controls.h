#pragma once
// Keeps the play field supplied with long tiles: like the short-tile spawner, but its tiles get a
// drawn height, a fill picked by the music button and a collider fitted to the height.
#include <vector>

#include "platform/core/object.h"
#include "platform/ui/image.h"

namespace tf {

class SpriteRenderer;

class SpawnerLongControls : public ComponentOf<SpawnerLongControls> {
public:
    float minTile = -5;
    float maxTile = 10;
    std::vector<SpritePtr> selectedSprite;  // fill picture by music button
    std::vector<SpritePtr> randomSprite;    // body pictures
    int spawnLongTileTime = 0;

    SpawnerLongControls();
    void start() override;

    // One spawn step; it runs itself again 1 s later while a look-ahead finds a column.
    void SpawnerLong();
    GameObject* SetFreePosition();
    void SpriteControls(SpriteRenderer& tileSprite);
};

}  // namespace tf
