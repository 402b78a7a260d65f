/*
 * Recycles long tiles one column at a time, stepping from a routine begun in start and chaining
 * through invoke while another column is free. SpriteControls draws the new height first, and the
 * collider is then cut to it.
 */
#include "tiles/spawner_long_controls.h"

#include "platform/core/services.h"
#include "platform/physics/physics.h"
#include "platform/ui/sprite.h"
#include "songmenu/music_menu_controller.h"
#include "tiles/free_column_search.h"

namespace tf {

namespace {
constexpr int kLongTileLimit = 10;
constexpr double kChainDelay = 1;
constexpr float kColliderWidth = 0.7f;
constexpr float kColliderExtraHeight = 0.65f;
}  // namespace

SpawnerLongControls::SpawnerLongControls() { method("SpawnerLong", &SpawnerLongControls::SpawnerLong); }

void SpawnerLongControls::start() {
    startRoutine(spawnEverySecond([this] { SpawnerLong(); }));
}

GameObject* SpawnerLongControls::SetFreePosition() {
    return searchFreeColumn(gameObject(), spawnLongTileTime, kLongTileLimit);
}

void SpawnerLongControls::SpawnerLong() {
    GameObject* column = SetFreePosition();
    const float offset = random().range(minTile, maxTile);
    if (column) {
        GameObject& tile = placeColumnTile(*column, offset);
        auto* body = tile.get<SpriteRenderer>();
        SpriteControls(*body);
        auto* box = tile.get<BoxCollider>();
        // Has to follow SpriteControls, which draws the height: 1.75 to 3 gives a collider 2.4 to
        // 3.65 high.
        box->size = {kColliderWidth, body->size().y + kColliderExtraHeight};
        box->setEnabled(true);
        // A hold has moved the fill up inside the tile. Left there, it could already count as
        // being at the top, and TileController would begin the fade in its first physics step.
        tile.child(0)->transform.setPosition(tile.transform.position());
        tile.setActive(true);
    }
    if (SetFreePosition()) invoke("SpawnerLong", kChainDelay);
}

void SpawnerLongControls::SpriteControls(SpriteRenderer& tileSprite) {
    GameObject& tile = tileSprite.gameObject();
    auto* fill = tile.child(0)->get<SpriteRenderer>();
    tileSprite.drawMode = SpriteRenderer::DrawMode::Tiled;
    tileSprite.color = Color::white();
    fill->color = Color::white();
    fill->sprite = selectedSprite[std::size_t(MusicMenuController::selectedMusicValue)];
    tileSprite.sprite = randomSprite[std::size_t(random().range(0, int(randomSprite.size())))];
    tileSprite.setSize({1, random().range(1.75f, 3.f)});
}

}  // namespace tf
