// SONG mode's field: the song's chart as tiles over the same ground as CLASSIC, a hit line where
// each tile's note sounds, and the judgment of each touch shown by the line.
#include <algorithm>
#include <string>

#include "art/catalog.h"
#include "content/tables.h"
#include "platform/audio/audio.h"
#include "platform/core/services.h"
#include "platform/physics/physics.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui.h"
#include "progress/settings.h"
#include "scenes/shared/game_field.h"
#include "scenes/shared/widgets.h"
#include "scenes/song_game/song_game_parts.h"
#include "songmenu/select_music_controller.h"
#include "songmode/song_mode_player.h"
#include "songmode/song_sounds.h"

namespace tf::song_game {

namespace {

using game_field::kColumns;
using game_field::kColumnWidth;
using game_field::kFieldWidth;
using game_field::worldSprite;

constexpr float kHitLineY = -3;
constexpr int kHitLineOrder = -80;
constexpr int kTileOrder = 10;
constexpr int kJudgmentOrder = 4;  // over the field, under the count-in and the display
// Enough for the busiest stretch of a Hard chart at the fastest speed, with the touched ones fading.
constexpr int kTileViews = 32;
// A short tile is drawn this many seconds of fall tall, under the shortest gap the chart leaves
// between two tiles of one column.
constexpr float kShortTileSeconds = 0.27f;
const Color kHitLineTint = Color::hex(0x8FF3FF);
const Color kJudgmentColour = Color::hex(0xFFF3B0);

float tileSpeed() {
    const float rpm = SelectMusicController::rpm;
    return rpm > 0 ? rpm : content::songs().front().rpm;
}

void buildHitLine(Scene& scene, GameObject& root) {
    GameObject& line = scene.create("Hit Line", &root);
    line.transform.localPosition = {0, kHitLineY};
    auto& sprite = worldSprite(line, "field.missline", kHitLineOrder, {kFieldWidth, 0.3f});
    sprite.color = kHitLineTint;
}

void buildTileViews(Scene& scene, GameObject& root, songmode::SongModePlayer& player) {
    for (int i = 0; i < kTileViews; ++i) {
        GameObject& o = scene.create("Song Tile " + std::to_string(i), &root);
        o.tag = "SongTile";
        songmode::TileView view;
        view.object = &o;
        view.body = &worldSprite(o, "tile.short.0", kTileOrder, {player.columnWidth, player.shortHeight});
        view.box = &o.add<BoxCollider>();
        auto& touch = o.add<songmode::SongModeTile>();
        touch.player = &player;
        touch.view = i;
        o.setActive(false);
        player.views.push_back(view);
    }
}

void buildJudgment(Scene& scene, songmode::SongModePlayer& player) {
    GameObject& canvas = widgets::overlayCanvas(scene, "Judgment Canvas", kJudgmentOrder);
    // Anchored at the hit line's height on any screen: the camera always shows 10 units.
    const float lineShare = (kHitLineY + 5) / 10;
    auto& label = widgets::text(scene, &canvas, "Judgment", {0.5f, lineShare}, {0, 58}, {420, 64}, "", 46,
                                kJudgmentColour, true);
    label.shadow = Color{0, 0, 0, 0.6f};
    widgets::letTouchesThrough(canvas);
    label.gameObject().setActive(false);
    player.judgmentText = &label;
}

void buildNoteVoices(Scene& scene, songmode::SongModePlayer& player) {
    GameObject& o = scene.create("Song Mode Notes");
    for (int i = 0; i < kColumns; ++i) {
        auto& voice = o.add<AudioSource>();
        voice.setBus(AudioBus::Music);
        voice.setVolume(0.9f);
        player.noteVoices.push_back(&voice);
    }
}

}  // namespace

songmode::SongModePlayer& buildSongModeField(Scene& scene, Field& field, const Look& look, int song,
                                             AudioSource& backing) {
    GameObject& root = buildFieldGround(scene, field, look);
    // Nothing for the continues to clear: a SONG mode tile leaves play by itself.
    GameObject& noColumns = scene.create("No Spawned Columns", &root);
    field.shortSpawner = field.longSpawner = &noColumns;
    buildHitLine(scene, root);

    auto& player = scene.create("Song Mode").add<songmode::SongModePlayer>();
    player.song = &backing;
    player.speed = tileSpeed();
    player.shortHeight = std::clamp(kShortTileSeconds * player.speed, 1.0f, 2.4f);
    player.hitLineY = kHitLineY;
    player.columnWidth = kColumnWidth * 0.92f;
    for (int i = 0; i < kColumns; ++i) player.columnX[std::size_t(i)] = game_field::columnX(i);
    player.shortSprite = art::sprite("tile.short." + std::to_string(std::max(song, 0) % 3));
    player.longSprite = art::sprite("tile.long.body.0");
    player.audioOffsetMs = Settings::load(prefs()).audioOffsetMs;
    player.leadInSeconds = songmode::kLeadInSeconds;
    player.chart = songmode::chartOfSong(song, songmode::difficultyForSpeed(player.speed));
    player.tileNotes = songmode::notesOfChart(player.chart);
    buildTileViews(scene, root, player);
    buildJudgment(scene, player);
    buildNoteVoices(scene, player);
    return player;
}

}  // namespace tf::song_game
