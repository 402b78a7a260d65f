#include "app/autoplay.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/store/prefs.h"
#include "progress/settings.h"
#include "songmode/song_mode_player.h"
#include "tiles/column_keys.h"

namespace tf::app {

namespace {
// Tiles are touched once they are well inside the lower half, as a player's eye would pick them.
constexpr float kReachTop = 0.5f;
constexpr float kReachBottom = -4.2f;
}  // namespace

namespace {
class RunnerHands final : public BotHands {
public:
    explicit RunnerHands(HeadlessRunner& r) : runner_(r) {}
    Engine& engine() override { return runner_.engine(); }
    void pointerDown(Vec2 world, int id) override { runner_.pointerDown(world, id); }
    void pointerUp(int id) override { runner_.pointerUp(id); }
    void keyDown(const std::string& name) override { runner_.keyDown(name); }
    void keyUp(const std::string& name) override { runner_.keyUp(name); }

private:
    HeadlessRunner& runner_;
};
}  // namespace

void AutoplayBot::beforeFrame(HeadlessRunner& runner) {
    RunnerHands hands(runner);
    beforeFrame(hands);
}

void AutoplayBot::lift(BotHands& hands, const Touch& t) {
    if (t.pointer >= 0)
        hands.pointerUp(t.pointer);
    else
        hands.keyUp(t.key);
}

bool AutoplayBot::columnBusy(int column) const {
    for (const Touch& t : taps_)
        if (t.column == column) return true;
    for (const auto& [id, hold] : holds_)
        if (hold.touch.column == column) return true;
    return false;
}

// The scene's column keys sit on a root object of every game scene, built with it and kept as
// long as it lasts: looked for once a scene.
const ColumnKeys* AutoplayBot::columnKeys(Scene& scene) {
    if (keysScene_ == scene.serial()) return keys_;
    keysScene_ = scene.serial();
    keys_ = nullptr;
    for (GameObject* root : scene.roots())
        if ((keys_ = root->get<ColumnKeys>())) break;
    return keys_;
}

const songmode::SongModePlayer* AutoplayBot::songModePlayer(Scene& scene) {
    if (songModeScene_ == scene.serial()) return songMode_;
    songModeScene_ = scene.serial();
    songMode_ = nullptr;
    songModeSeen_.clear();
    songModeHolds_.clear();
    for (GameObject* root : scene.roots())
        if ((songMode_ = root->get<songmode::SongModePlayer>())) break;
    return songMode_;
}

AutoplayBot::Touch AutoplayBot::touchDown(BotHands& hands, Engine& e, int column, Vec2 at) {
    Touch touch;
    touch.column = column;
    if (input_ == BotInput::Keys && column >= 0) {
        touch.key = Settings::load(e.prefs()).columnKeys[std::size_t(column)];
        hands.keyDown(touch.key);
    } else {
        touch.pointer = nextPointer_++;
        hands.pointerDown(at, touch.pointer);
    }
    lastTouchFrame_ = e.frameCount() + 1;
    ++touches_;
    return touch;
}

void AutoplayBot::playSongMode(BotHands& hands, Engine& e, const songmode::SongModePlayer& player) {
    // The touch is judged in the next frame against the clock as it stands now (the music is mixed
    // after the frame), so a tile is touched once its note is less than half a frame away.
    const double now = player.chartSeconds();
    for (auto it = songModeHolds_.begin(); it != songModeHolds_.end();) {
        if (now >= it->second.second) {
            lift(hands, it->second.first);
            it = songModeHolds_.erase(it);
        } else {
            ++it;
        }
    }
    const double halfFrame = 0.5 / 60;
    for (const auto& tile : player.tilesInPlay()) {
        if (tile.held) continue;
        const auto& note = player.chart.tiles[std::size_t(tile.tile)];
        if (now < note.seconds - halfFrame) continue;
        if (!songModeSeen_.insert(tile.tile).second) continue;
        if (random_.value() > accuracy_) continue;
        const Touch touch = touchDown(hands, e, tile.column, {tile.rect.center().x, tile.rect.y + 0.3f});
        if (note.isLong())
            songModeHolds_[tile.tile] = {touch, note.endSeconds()};
        else
            taps_.push_back(touch);
    }
}

void AutoplayBot::beforeFrame(BotHands& runner) {
    Engine& e = runner.engine();
    for (const Touch& t : taps_) lift(runner, t);
    taps_.clear();
    const long long frame = e.frameCount();
    for (auto it = holds_.begin(); it != holds_.end();) {
        if (frame >= it->second.releaseFrame) {
            lift(runner, it->second.touch);
            it = holds_.erase(it);
        } else {
            ++it;
        }
    }
    if (e.timeScale() == 0) return;
    if (const songmode::SongModePlayer* player = songModePlayer(e.scene())) {
        playSongMode(runner, e, *player);
        return;
    }
    const ColumnKeys* columns = columnKeys(e.scene());
    // A decision lasts while its tile is in play; a tile that comes back is a new tile.
    inPlay_.clear();
    for (BoxCollider* c : e.physics().colliders())
        if (c && c->live()) inPlay_.push_back(c->gameObject().id());
    std::sort(inPlay_.begin(), inPlay_.end());
    std::erase_if(seen_,
                  [&](std::uint64_t id) { return !std::binary_search(inPlay_.begin(), inPlay_.end(), id); });
    for (BoxCollider* c : e.physics().colliders()) {
        if (!c || !c->live() || !c->contacts || !c->pointerTarget) continue;
        GameObject& tile = c->gameObject();
        const bool taps =
            pointerHandler(&tile, kPointerEnter) == &tile && !pointerHandler(&tile, kPointerDown);
        const bool holds = pointerHandler(&tile, kPointerDown) == &tile;
        if (!taps && !holds) continue;
        const Rect r = c->worldRect();
        if (r.y > kReachTop || r.y < kReachBottom) continue;
        // One finger to a column, and the lowest tile of a column first, as a key touches it.
        int column = -1;
        if (columns) {
            column = columns->columnAt(r.center().x);
            if (column < 0 || columnBusy(column) || columns->lowestTile(column) != c) continue;
        }
        // One decision per appearance of the tile.
        if (!seen_.insert(tile.id()).second) continue;
        if (random_.value() > accuracy_) continue;
        const Touch touch =
            touchDown(runner, e, column, {r.center().x, std::max(r.y + 0.3f, kReachBottom + 0.2f)});
        if (taps) {
            taps_.push_back(touch);
        } else {
            // Hold for as long as the fill takes to climb the body (1.5 times the fall speed).
            const Rigidbody2D* body = c->attachedBody();
            const float speed = body ? std::fabs(body->velocity.y) : 5.f;
            const float height = std::max(0.5f, r.h - 0.65f);
            const double seconds = height / (1.5 * std::max(0.5f, speed)) + 0.05;
            holds_[tile.id()] = {touch, frame + 1 + std::llround(seconds * 60)};
        }
    }
}

}  // namespace tf::app
