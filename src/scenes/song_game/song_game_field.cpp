// The play field of the song game: four columns shared by short and long tiles, over the
// background picture of the chosen music button.
#include <string>

#include "art/catalog.h"
#include "platform/physics/physics.h"
#include "platform/ui/camera.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui.h"
#include "scenes/shared/game_field.h"
#include "scenes/song_game/song_game_parts.h"
#include "songgame/hud_effects.h"
#include "songmenu/music_button_table.h"
#include "songmenu/music_menu_controller.h"
#include "soundgen/content_sounds.h"
#include "tiles/destroy_controller.h"
#include "tiles/fading_tile_cover.h"
#include "tiles/long_tile_hold_area.h"
#include "tiles/lose_game_controller.h"
#include "tiles/spawner_controls.h"
#include "tiles/spawner_long_controls.h"
#include "tiles/tile_controller.h"
#include "tiles/tile_controller_short.h"

namespace tf::song_game {

namespace {

using game_field::columnX;
using game_field::kColumns;
using game_field::kFieldWidth;
using game_field::worldSprite;

// Both spawners stand above the top edge (y = 5) far enough that a new tile starts out of sight.
constexpr float kShortColumnY = 6.3f;
constexpr float kLongColumnY = 6.8f;
constexpr Vec2 kShortTileSize{1.3f, 2.4f};  // the picture's own shape, a little larger
// Low enough that a tile is out of sight before it counts as missed.
constexpr float kMissZoneY = -9;
constexpr float kEmptyFieldTop = 2.9f;  // the display's lower edge
// Where a column key lands on a column with no tile: in the lower field, where the tiles are hit.
constexpr float kEmptyKeySpotY = -2.5f;

// Sorting orders of the world pictures.
constexpr int kBackgroundOrder = -100;
constexpr int kFieldOrder = -90;
constexpr int kShortTileOrder = 10;
constexpr int kLongTileOrder = 12;

// A run with no song chosen (the demo, a scene opened directly) plays at the speed of the song
// that a new player starts with.
float firstSongSpeed() { return content::songs().front().rpm; }

ParticleSystem& sparks(GameObject& o, Color colour) {
    auto& p = o.add<ParticleSystem>();
    p.sprite = art::softDot();
    p.startColor = colour;
    p.endColor = Color{colour.r, colour.g, colour.b, 0};
    return p;
}

void buildBackdrop(Scene& scene, GameObject& root, Field& field, const Look& look) {
    GameObject& bg = scene.create("Background", &root);
    field.background = &worldSprite(bg, "bg.song." + std::to_string(look.theme), kBackgroundOrder,
                                    {kFieldWidth, 2 * Camera::orthographicSize});
    field.background->backdropLayer = true;
    GameObject& shade = scene.create("Vignette", &root);
    auto& vignette =
        worldSprite(shade, "ui.vignette", kBackgroundOrder + 1, {kFieldWidth, 2 * Camera::orthographicSize});
    vignette.color = Color{1, 1, 1, 0.55f};
    vignette.backdropLayer = true;
    game_field::columnLines(scene, kFieldOrder, 0.5f, &root);
    GameObject& missLine = scene.create("Miss Line", &root);
    missLine.transform.localPosition = {0, -Camera::orthographicSize + 0.25f};
    worldSprite(missLine, "field.missline", kFieldOrder, {kFieldWidth, 0.5f}).backdropLayer = true;
}

GameObject& shortTile(Scene& scene, GameObject& column, const Look& look) {
    GameObject& tile = scene.create("Short Tile", &column);
    tile.tag = "ShortTile";
    worldSprite(tile, "tile.short.0", kShortTileOrder, kShortTileSize);
    tile.add<BoxCollider>().size = kShortTileSize;
    tile.add<Rigidbody2D>();
    auto& controller = tile.add<TileControllerShort>();
    controller.speedWithoutSong = firstSongSpeed();
    GameObject& burst = scene.create("Hit Sparks", &tile);
    auto& p = sparks(burst, look.sparks);
    p.burst = 22;
    p.lifetime = 0.45f;
    p.speedMin = 2.5f;
    p.speedMax = 6;
    p.sizeStart = 0.32f;
    p.sizeEnd = 0.04f;
    p.emitBox = {kShortTileSize.x * 0.8f, kShortTileSize.y * 0.6f};
    controller.myPartical = &p;
    // Under the tile's own collider while it can be hit, and all that is left of it as it fades.
    GameObject& cover = scene.create("Fade Cover", &tile);
    cover.add<FadingTileCover>();
    auto& coverBox = cover.add<BoxCollider>();
    coverBox.size = kShortTileSize;
    coverBox.contacts = false;
    coverBox.pointerOrder = FadingTileCover::kPointerOrder;
    tile.setActive(false);
    return tile;
}

GameObject& longTile(Scene& scene, GameObject& column, const Look& look) {
    GameObject& tile = scene.create("Long Tile", &column);
    tile.tag = "PianoTile";
    auto& body = worldSprite(tile, "tile.long.body.0", kLongTileOrder, {1, 2.4f});
    body.drawMode = SpriteRenderer::DrawMode::Tiled;
    auto& box = tile.add<BoxCollider>();
    box.size = {0.7f, 2.4f + 0.65f};
    tile.add<Rigidbody2D>();
    auto& controller = tile.add<TileController>();
    controller.speedWithoutSong = firstSongSpeed();
    controller.mainSprite = &body;

    // The tile's first child is its fill. We have no sprite masks, so the fill's own renderer
    // only carries the picture and colour, and the bar below draws it cut to the body.
    GameObject& fill = scene.create("Fill", &tile);
    auto& fillSprite =
        worldSprite(fill, "tile.long.fill." + std::to_string(look.theme), kLongTileOrder + 1, {1, 1});
    fillSprite.setEnabled(false);
    controller.childSprite = &fillSprite;

    GameObject& barObject = scene.create("Fill Bar", &tile);
    auto& view = barObject.add<LongTileFillView>();
    view.bar = &worldSprite(barObject, "tile.long.fill." + std::to_string(look.theme), kLongTileOrder + 1,
                            {0.84f, 0});
    view.bar->drawMode = SpriteRenderer::DrawMode::Tiled;
    view.fill = &fillSprite;
    view.body = &body;

    GameObject& holdObject = scene.create("Hold Area", &tile);
    auto& hold = holdObject.add<LongTileHoldArea>();
    hold.area = &holdObject.add<BoxCollider>();
    hold.area->contacts = false;
    hold.tile = &controller;
    hold.tileCollider = &box;
    hold.body = &body;

    // The rising edge of the fill: a glow, the hold sparks of every music button and the bonus.
    GameObject& cap = scene.create("Fill Cap", &tile);
    view.cap = &cap.transform;
    view.glow = &worldSprite(cap, art::softDot(), kLongTileOrder + 2, {1.1f, 0.55f});
    view.glow->additive = true;
    view.glow->color = Color{look.sparks.r, look.sparks.g, look.sparks.b, 0.85f};
    for (const auto& button : content::musicButtons()) {
        GameObject& s = scene.create("Hold Sparks " + button.name, &cap);
        auto& p = sparks(s, button.particleColor);
        p.burst = 0;
        p.ratePerSecond = 70;
        p.loop = true;
        p.lifetime = 0.55f;
        p.speedMin = 1;
        p.speedMax = 3.2f;
        p.directionDegrees = 90;
        p.spreadDegrees = 110;
        p.sizeStart = 0.22f;
        p.sizeEnd = 0.03f;
        p.emitBox = {0.8f, 0.1f};
        p.sortingOrder = kLongTileOrder + 3;
        s.add<ParticlePlayOnEnable>();
        s.setActive(false);
        controller.characterPartical.push_back(&p);
    }
    GameObject& bonus = scene.create("Bonus Canvas", &cap);
    bonus.transform.localPosition = {0, 0.55f};
    auto& canvas = bonus.add<ui::Canvas>();
    canvas.worldSpace = true;
    canvas.worldSize = {120, 56};
    canvas.sortingOrder = 5;
    controller.bonusValueCanvas = &bonus.add<ui::RectTransform>();
    GameObject& label = ui::rectObject(scene, "Bonus Text", &bonus, {0.5f, 0.5f}, {}, {120, 56});
    label.get<ui::RectTransform>()->stretch();
    auto& text = label.add<ui::Text>();
    text.text = "+0";
    text.fontSize = 34;
    text.bold = true;
    // Dark gold on the pale tile body it rises over.
    text.color = Color::hex(0x8A4B00);
    text.shadow = Color{1, 1, 1, 0.55f};
    controller.bonusValueText = &text;
    bonus.setActive(false);

    tile.setActive(false);
    return tile;
}

GameObject& spawnerObject(Scene& scene, GameObject& root, std::string name, float y) {
    GameObject& spawner = scene.create(std::move(name), &root);
    spawner.transform.localPosition = {0, y};
    return spawner;
}

void buildShortSpawner(Scene& scene, GameObject& root, Field& field, const Look& look) {
    GameObject& spawner = spawnerObject(scene, root, "Short Tile Spawner", kShortColumnY);
    auto& controls = spawner.add<SpawnerControls>();
    // Close above the top edge, so a freed column is soon busy again.
    controls.minTile = 0;
    controls.maxTile = 3;
    for (int i = 0; i < 3; ++i)
        controls.randomSprite.push_back(art::sprite("tile.short." + std::to_string(i)));
    for (int i = 0; i < kColumns; ++i) {
        GameObject& column = scene.create("Column " + std::to_string(i), &spawner);
        column.transform.localPosition = {columnX(i), 0};
        shortTile(scene, column, look);
    }
    field.shortSpawner = &spawner;
}

void buildLongSpawner(Scene& scene, GameObject& root, Field& field, const Look& look) {
    GameObject& spawner = spawnerObject(scene, root, "Long Tile Spawner", kLongColumnY);
    auto& controls = spawner.add<SpawnerLongControls>();
    controls.minTile = 0;
    controls.maxTile = 4;
    for (int i = 0; i < content::kThemeCount; ++i)
        controls.selectedSprite.push_back(art::sprite("tile.long.fill." + std::to_string(i)));
    // Indexed by music button: each button's fill is its theme's.
    std::vector<SpritePtr> byButton;
    for (const auto& button : content::musicButtons())
        byButton.push_back(controls.selectedSprite[std::size_t(button.theme)]);
    controls.selectedSprite = std::move(byButton);
    for (int i = 0; i < 2; ++i)
        controls.randomSprite.push_back(art::sprite("tile.long.body." + std::to_string(i)));
    for (int i = 0; i < kColumns; ++i) {
        GameObject& column = scene.create("Column " + std::to_string(i), &spawner);
        column.transform.localPosition = {columnX(i), 0};
        longTile(scene, column, look);
    }
    field.longSpawner = &spawner;
}

// Below the field: whatever arrives with its collider on is a miss. Tagged "Border" so long tiles
// leave it alone.
void buildMissZone(Scene& scene, GameObject& root) {
    GameObject& zone = scene.create("Miss Zone", &root);
    zone.tag = "Border";
    zone.transform.localPosition = {0, kMissZoneY};
    auto& box = zone.add<BoxCollider>();
    box.size = {kFieldWidth + 2, 1};
    box.pointerTarget = false;
    zone.add<DestroyController>();
}

// A touch that lands on the field beside every tile is a miss. Joined before any tile, so every
// tile is hit-tested above it. It stops below the display at the top, where a touch that misses
// the pause button should cost nothing.
void buildEmptyFieldControl(Scene& scene, GameObject& root) {
    GameObject& area = scene.create("Empty Field", &root);
    const float bottom = -Camera::orthographicSize;
    area.transform.localPosition = {0, (bottom + kEmptyFieldTop) / 2};
    auto& box = area.add<BoxCollider>();
    box.size = {kFieldWidth, kEmptyFieldTop - bottom};
    box.contacts = false;
    box.pointerOrder = FadingTileCover::kFieldPointerOrder;
    area.add<LoseGameController>();
}

}  // namespace

Look chosenLook() {
    const auto& buttons = content::musicButtons();
    const int i = MusicMenuController::selectedMusicValue;
    if (i < 0 || i >= int(buttons.size())) return {};
    return {buttons[std::size_t(i)].theme, buttons[std::size_t(i)].particleColor};
}

GameObject& buildFieldGround(Scene& scene, Field& field, const Look& look) {
    // Everything on the field spans the screen's width, whatever its shape.
    GameObject& root = game_field::fieldRoot(scene);
    buildBackdrop(scene, root, field, look);
    buildEmptyFieldControl(scene, root);
    field.keys = {-Camera::orthographicSize + 0.1f, kEmptyFieldTop, kEmptyKeySpotY};
    field.keys.field = &root.transform;
    return root;
}

Field buildField(Scene& scene, const Look& look) {
    Field field;
    GameObject& root = buildFieldGround(scene, field, look);
    buildShortSpawner(scene, root, field, look);
    buildLongSpawner(scene, root, field, look);
    buildMissZone(scene, root);
    return field;
}

}  // namespace tf::song_game
