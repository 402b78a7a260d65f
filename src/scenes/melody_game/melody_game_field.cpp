// The melody game's field: four columns over the chosen instrument's background, the spawner
// above the top edge, the game-over zone at the top of the bottom bar, and the pool of note tiles.
#include <string>

#include "art/catalog.h"
#include "melody/gameover_controller.h"
#include "melody/move_control.h"
#include "melody/on_click_create_note.h"
#include "melody/spawn_note.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics.h"
#include "platform/ui/camera.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui.h"
#include "progress/set_size.h"
#include "scenes/melody_game/melody_game_parts.h"
#include "scenes/shared/game_field.h"
#include "scenes/shared/melody_parts.h"
#include "songgame/hud_effects.h"
#include "soundgen/content_sounds.h"
#include "tiles/object_pooler.h"

namespace tf::melody_game {

namespace {

using game_field::columnX;
using game_field::kColumns;
using game_field::kFieldWidth;
using game_field::worldSprite;

// Tiles start out of sight above the top edge (y = 5); the next one is asked for when the last
// one's body has left the spawn area, whose bottom edge sets the gap between notes.
constexpr float kSpawnY = 6.6f;
constexpr float kSpawnAreaBottom = 4.4f;
constexpr float kSpawnAreaTop = 9.6f;
constexpr int kTilesInPool = 8;
// Where the column keys may touch, in world y as on the design screen: above the miss line and
// below the display's top bar (152 canvas pixels). On a taller screen both bars take less of the
// world, so these stay inside the field.
constexpr float kDesignMissLineY = -3.85f;
constexpr float kTopBarBottomY = 5 - 152.f / 96;

constexpr int kBackgroundOrder = -100;
constexpr int kFieldOrder = -90;
constexpr int kBodyOrder = 10;
constexpr int kIconOrder = 12;
constexpr int kPopUpOrder = 60;

// The background follows the chosen instrument; its picture is drawn at the size that the screen
// fitting scales down to exactly the field on the design screen.
// The top of the bottom bar, where the miss line is drawn and the game-over zone starts (y -3.85
// on the design screen). It follows the bar when the screen changes shape.
GameObject& missEdge(Scene& scene, GameObject& root) {
    GameObject& edge = scene.create("Miss Edge", &root);
    auto& at = edge.add<ui::ScreenPointAnchor>();
    at.anchor = {0.5f, 1};
    at.offset = {0, -kBottomBarHeight};
    return edge;
}

void buildBackdrop(Scene& scene, GameObject& root, GameObject& missEdge, const melody_scene::Instrument* in) {
    GameObject& bg = scene.create("Background");
    const float fitX = screenWidthScale(Camera::orthographicSize, kDesignWidth, kDesignHeight, 4.5f);
    const float fitY = 0.6293f;
    auto& picture = worldSprite(bg, "bg.melody.game." + std::to_string(in ? in->art : 0), kBackgroundOrder,
                                {kFieldWidth / fitX, 2 * Camera::orthographicSize / fitY});
    picture.backdropLayer = true;
    if (in) {
        auto& fit = bg.add<SetBackgroundSize>();
        fit.mainBG = &picture;
        for (const auto& each : melody_scene::instruments())
            fit.backgroundSprite.push_back(art::sprite("bg.melody.game." + std::to_string(each.art)));
    } else {
        bg.transform.localScale = {fitX, fitY};
    }
    game_field::columnLines(scene, kFieldOrder, 0.35f, &root);
    GameObject& missLine = scene.create("Miss Line", &missEdge);
    worldSprite(missLine, "field.missline", kFieldOrder, {kFieldWidth, 0.5f}).backdropLayer = true;
}

// The note tile: root (tag "Nota": sound, the tile's collider, body, touch and fall), child 0 the
// body, child 1 the instrument icon with one particle effect per instrument, child 2 the holder
// of the info label that carries the body's height. The body's collider is the one tagged
// "SpawnNotes": when it leaves the spawn area the next tile comes.
GameObject& noteTileTemplate(Scene& scene) {
    const auto& instruments = melody_scene::instruments();
    GameObject& tile = scene.createTemplate("Note Tile");
    tile.tag = "Nota";
    auto& sound = tile.add<AudioSource>();
    sound.setBus(AudioBus::Music);
    auto& tileCollider = tile.add<BoxCollider>();
    tileCollider.size = {1.3f, 3.6f};
    tile.add<Rigidbody2D>();
    auto& touch = tile.add<OnClickCreateNote>();
    tile.add<MoveControl>();

    GameObject& body = scene.create("Body", &tile);
    body.tag = "SpawnNotes";
    auto& bodySprite = worldSprite(body, "note.little", kBodyOrder, {1, 1});
    auto& bodyCollider = body.add<BoxCollider>();
    bodyCollider.size = {1, 1};
    bodyCollider.pointerTarget = false;

    GameObject& icon = scene.create("Icon", &tile);
    auto& iconSprite = worldSprite(icon, "instrument.0", kIconOrder, {0.86f, 0.86f});
    for (const auto& in : instruments) {
        GameObject& fx = scene.create("Sparks " + in.name, &icon);
        auto& p = fx.add<ParticleSystem>();
        p.sprite = art::softDot();
        p.startColor = in.sparks;
        p.endColor = Color{in.sparks.r, in.sparks.g, in.sparks.b, 0};
        p.burst = 26;
        p.lifetime = 0.7f;
        p.speedMin = 1.5f;
        p.speedMax = 4.5f;
        p.sizeStart = 0.34f;
        p.sizeEnd = 0.04f;
        p.ratePerSecond = 18;
        p.loop = true;
        fx.setActive(false);
        touch.particalEffects.push_back(&p);
        touch.selectedSound.push_back(content::instrumentClip(in.content));
    }

    GameObject& holder = scene.create("Info Holder", &tile);
    GameObject& info = scene.create("Info", &holder);
    touch.infoText = &info.add<ui::Text>();

    touch.musicSound = &sound;
    touch.moveObject = &icon.transform;
    touch.moveSprite = &iconSprite;
    touch.mainSprite = &bodySprite;
    touch.mainCollider = &tileCollider;
    touch.bodyCollider = &bodyCollider;
    touch.clickColor = Color{1, 1, 1, 0.3f};
    return tile;
}

GameObject& popUpTemplate(Scene& scene, std::string name, std::string tag, std::string_view sprite,
                          Vec2 size) {
    GameObject& o = scene.createTemplate(std::move(name));
    o.tag = std::move(tag);
    worldSprite(o, sprite, kPopUpOrder, size);
    o.add<DestroyGameObject>();
    o.add<PopOnEnable>();
    o.add<FloatUp>();
    return o;
}

}  // namespace

Field buildField(Scene& scene, int instrument) {
    const auto& instruments = melody_scene::instruments();
    const melody_scene::Instrument* in = instrument >= 0 && instrument < int(instruments.size())
                                             ? &instruments[std::size_t(instrument)]
                                             : nullptr;
    Field f;
    // The columns and their lines span the screen's width, whatever its shape; the note tiles keep
    // their own shape.
    GameObject& root = game_field::fieldRoot(scene);
    GameObject& edge = missEdge(scene, root);
    buildBackdrop(scene, root, edge, in);

    GameObject& poolObject = scene.create("Object Pool");
    GameObject& pooled = scene.create("Pooled Objects");
    auto& pool = poolObject.add<ObjectPooler>();
    pool.parentSpawn = &pooled;
    // The note pool may grow: a tile held down keeps falling until it is let go, and the flow of
    // notes must never wait for one.
    pool.itemsToPool.push_back({kTilesInPool, &noteTileTemplate(scene), true});
    pool.itemsToPool.push_back(
        {2, &popUpTemplate(scene, "Bonus Diamond", "BonusDia", "diamond.popup", {1.1f, 1.1f}), true});
    pool.itemsToPool.push_back(
        {1, &popUpTemplate(scene, "Best Score", "BestScorePartical", "best.popup", {2.6f, 2.6f}), true});
    f.pool = &poolObject;

    GameObject& spawnerObject = scene.create("Note Spawner", &root);
    auto& area = spawnerObject.add<BoxCollider>();
    area.size = {kFieldWidth, kSpawnAreaTop - kSpawnAreaBottom};
    area.offset = {0, (kSpawnAreaTop + kSpawnAreaBottom) / 2};
    area.pointerTarget = false;
    auto& spawner = spawnerObject.add<SpawnNote>();
    for (int i = 0; i < kColumns; ++i) {
        GameObject& column = scene.create("Column " + std::to_string(i + 1), &spawnerObject);
        column.transform.localPosition = {columnX(i), kSpawnY};
        spawner.spawnPosition.push_back(&column);
    }
    for (const auto& each : instruments)
        spawner.mainClickSprite.push_back(art::sprite("instrument." + std::to_string(each.art)));
    spawner.litleImage = art::sprite("note.little");
    spawner.midImage = art::sprite("note.mid");
    spawner.bigImage = art::sprite("note.big");
    spawner.orange = Color::hex(0xFF9F43);
    spawner.pink = Color::hex(0xFF7EB6);
    spawner.purple = Color::hex(0x9B6BFF);
    spawner.spawnColor = Color::white();
    f.spawner = &spawner;

    GameObject& zone = scene.create("Game Over Zone", &edge);
    auto& zoneBox = zone.add<BoxCollider>();
    zoneBox.size = {kFieldWidth + 1, 4};
    zoneBox.offset = {0, -2};
    zoneBox.pointerTarget = false;
    f.gameOver = &zone.add<GameoverController>();
    // Between the bars of the display; a key on a column with no note touches nothing.
    f.keys = {kDesignMissLineY + 0.05f, kTopBarBottomY, -1.5f};
    f.keys.field = &root.transform;
    return f;
}

}  // namespace tf::melody_game
