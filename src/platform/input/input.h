#pragma once
// Pointer input delivered to objects: down, up, enter, leave, click and drag. Several fingers at
// once. UI is hit-tested before world objects; a world object is hit through a box collider that
// is a pointer target.
#include <map>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/object.h"

namespace tf {

class Engine;
class Scene;

struct PointerEvent {
    int pointerId = 0;
    Vec2 canvasPos;  // canvas pixels, y down
    Vec2 uiPos;      // canvas pixels, y up (the UI's layout space)
    Vec2 worldPos;
    Vec2 delta;             // canvas pixels moved since the last event, y up
    float scrollLines = 0;  // the mouse wheel's turn; > 0 scrolls up (towards the first rows)
};

class PointerInputSystem {
public:
    void process(Engine& engine, const std::vector<PointerInput>& events, const KeyInput& keys);
    void reset() {
        pointers_.clear();
        focus_ = nullptr;
    }
    // An object that goes away must not be told of later events.
    void forget(const GameObject& obj);
    // The object under a canvas point: UI first, then world colliders.
    GameObject* hitTest(Scene& scene, Vec2 canvasPos) const;
    int activePointers() const { return int(pointers_.size()); }
    bool isDown(int id) const { return pointers_.count(id) != 0; }
    Vec2 position(int id) const {
        auto it = pointers_.find(id);
        return it == pointers_.end() ? Vec2{} : it->second.pos;
    }

private:
    struct Pointer {
        Vec2 pos;
        Vec2 downPos;
        GameObject* hovered = nullptr;
        GameObject* pressed = nullptr;    // object that took the down
        GameObject* clickable = nullptr;  // object that takes a click on release here
        GameObject* dragging = nullptr;
    };
    void refreshHover(Engine& engine, int id, Pointer& p);
    PointerEvent eventFor(int id, const Pointer& p, Vec2 delta = {}) const;
    std::map<int, Pointer> pointers_;
    GameObject* focus_ = nullptr;  // the text input taking keys
};

// The nearest object from `hit` up that has a component taking this kind of event.
GameObject* pointerHandler(GameObject* hit, PointerEventKind kind);
void sendPointer(GameObject* target, PointerEventKind kind, const PointerEvent& e);

}  // namespace tf
