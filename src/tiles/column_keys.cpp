#include "tiles/column_keys.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/core/services.h"
#include "platform/input/keyboard.h"
#include "platform/physics/physics.h"
#include "progress/settings.h"

namespace tf {

namespace {
// How far above a tile's lower edge the finger lands: as a player's finger would, low on the tile.
constexpr float kIntoTile = 0.3f;
// Less of a tile than this inside the field is not yet a tile to touch.
constexpr float kLeastShown = 0.1f;
}  // namespace

void ColumnKeys::update() {
    if (Keyboard::windowLeft()) liftAll();
    const auto& events = Keyboard::events();
    if (events.empty()) return;
    // The settings panel may rebind the keys at any time: read them when keys come.
    std::optional<Settings> settings;
    for (const KeyEvent& e : events) {
        if (e.repeat) continue;
        if (!e.down) {
            lift(e.name);
            continue;
        }
        if (!settings) settings = Settings::load(prefs());
        const auto& bound = settings->columnKeys;
        const auto it = std::find_if(bound.begin(), bound.end(),
                                     [&](const std::string& k) { return Keyboard::sameKey(k, e.name); });
        const int column = int(it - bound.begin());
        if (it == bound.end() || column >= int(columnX.size())) continue;
        press(e.name, column);
    }
}

void ColumnKeys::press(const std::string& key, int column) {
    if (Time::timeScale() == 0) return;
    const int finger = Fingers::kFirstId + column;
    for (const Held& h : held_)
        if (Keyboard::sameKey(h.key, key) || h.finger == finger) return;
    held_.push_back({key, finger});
    Fingers::down(finger, touchPoint(column));
}

void ColumnKeys::lift(const std::string& key) {
    for (auto it = held_.begin(); it != held_.end(); ++it)
        if (Keyboard::sameKey(it->key, key)) {
            const int finger = it->finger;
            held_.erase(it);
            Fingers::up(finger);
            return;
        }
}

void ColumnKeys::liftAll() {
    const auto held = std::move(held_);
    held_.clear();
    for (const Held& h : held) Fingers::up(h.finger);
}

float ColumnKeys::worldX(int column) const {
    const float x = columnX[std::size_t(column)];
    return field ? field->position().x + x * field->lossyScale().x : x;
}

float ColumnKeys::worldWidth() const {
    return field ? columnWidth * std::abs(field->lossyScale().x) : columnWidth;
}

int ColumnKeys::columnAt(float x) const {
    for (std::size_t i = 0; i < columnX.size(); ++i)
        if (std::abs(x - worldX(int(i))) <= worldWidth() / 2) return int(i);
    return -1;
}

// A tile that can still be hit has its own collider on, with contacts (the areas that only take
// pointers, under fading or held tiles and over the empty field, have none).
const BoxCollider* ColumnKeys::lowestTile(int column) const {
    const float x = worldX(column), width = worldWidth();
    const Rect lane{x - width / 2, fieldBottom, width, fieldTop - fieldBottom};
    const BoxCollider* lowest = nullptr;
    for (BoxCollider* c : Fingers::targetsIn(lane)) {
        if (!c->contacts) continue;
        const Rect r = c->worldRect();
        if (std::min(r.y + r.h, fieldTop) - std::max(r.y, fieldBottom) < kLeastShown) continue;
        if (!lowest || r.y < lowest->worldRect().y) lowest = c;
    }
    return lowest;
}

Vec2 ColumnKeys::touchPoint(int column) const {
    const float x = worldX(column);
    const BoxCollider* lowest = lowestTile(column);
    if (!lowest) return {x, emptyY};
    const Rect r = lowest->worldRect();
    const float bottom = std::max(r.y, fieldBottom);
    const float top = std::min(r.y + r.h, fieldTop);
    return {x, std::min(bottom + kIntoTile, (bottom + top) / 2)};
}

}  // namespace tf
