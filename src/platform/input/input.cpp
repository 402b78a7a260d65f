#include "platform/input/input.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/ui/camera.h"
#include "platform/ui/draw.h"
#include "platform/ui/ui.h"

namespace tf {

namespace {
// Canvas pixels a finger may wander before a press on something draggable becomes a drag.
constexpr float kDragThreshold = 10;
}  // namespace

GameObject* pointerHandler(GameObject* hit, PointerEventKind kind) {
    for (GameObject* o = hit; o; o = o->parent()) {
        if (!o->activeInHierarchy()) continue;
        for (auto& c : o->components())
            if (c->isActiveAndEnabled() && (c->pointerEvents() & kind)) return o;
    }
    return nullptr;
}

void sendPointer(GameObject* target, PointerEventKind kind, const PointerEvent& e) {
    if (!target || !target->activeInHierarchy()) return;
    // Handlers may add components; walk by index.
    for (std::size_t i = 0; i < target->components().size(); ++i) {
        Component* c = target->components()[i].get();
        if (!c->isActiveAndEnabled() || !(c->pointerEvents() & kind)) continue;
        switch (kind) {
            case kPointerDown:
                c->onPointerDown(e);
                break;
            case kPointerUp:
                c->onPointerUp(e);
                break;
            case kPointerEnter:
                c->onPointerEnter(e);
                break;
            case kPointerLeave:
                c->onPointerLeave(e);
                break;
            case kPointerClick:
                c->onPointerClick(e);
                break;
            case kPointerDrag:
                c->onPointerDrag(e);
                break;
            case kPointerScroll:
                c->onPointerScroll(e);
                break;
        }
    }
}

GameObject* PointerInputSystem::hitTest(Scene& scene, Vec2 canvasPos) const {
    if (GameObject* ui = uiHitTest(scene, canvasPos)) return ui;
    const Vec2 w = Camera::canvasToWorld(canvasPos);
    const auto& cols = Engine::current().physics().colliders();
    // The highest pointer order wins; within one, the last collider to join is the one on top.
    BoxCollider* top = nullptr;
    for (auto it = cols.rbegin(); it != cols.rend(); ++it) {
        BoxCollider* c = *it;
        if (c && c->pointerTarget && c->live() && (!top || c->pointerOrder > top->pointerOrder) &&
            c->worldRect().contains(w))
            top = c;
    }
    return top ? &top->gameObject() : nullptr;
}

void PointerInputSystem::forget(const GameObject& obj) {
    for (auto& [id, p] : pointers_) {
        if (p.hovered == &obj) p.hovered = nullptr;
        if (p.pressed == &obj) p.pressed = nullptr;
        if (p.clickable == &obj) p.clickable = nullptr;
        if (p.dragging == &obj) p.dragging = nullptr;
    }
    if (focus_ == &obj) focus_ = nullptr;
}

PointerEvent PointerInputSystem::eventFor(int id, const Pointer& p, Vec2 delta) const {
    PointerEvent e;
    e.pointerId = id;
    e.canvasPos = p.pos;
    e.uiPos = {p.pos.x, canvasHeight() - p.pos.y};
    e.worldPos = Camera::canvasToWorld(p.pos);
    e.delta = delta;
    return e;
}

// Enter and leave follow what is under each held pointer every frame, so a tile that slides under
// a resting finger is entered, and one whose collider goes off under it is left.
void PointerInputSystem::refreshHover(Engine& engine, int id, Pointer& p) {
    GameObject* now = hitTest(engine.scene(), p.pos);
    if (now == p.hovered) return;
    GameObject* oldHandler = pointerHandler(p.hovered, kPointerLeave);
    GameObject* newHandler = pointerHandler(now, kPointerEnter);
    p.hovered = now;
    const PointerEvent e = eventFor(id, p);
    if (oldHandler != newHandler || !oldHandler) {
        sendPointer(oldHandler, kPointerLeave, e);
        sendPointer(newHandler, kPointerEnter, e);
    }
}

void PointerInputSystem::process(Engine& engine, const std::vector<PointerInput>& events,
                                 const KeyInput& keys) {
    for (const PointerInput& in : events) {
        switch (in.phase) {
            case PointerInput::Phase::Down: {
                Pointer& p = pointers_[in.id];
                p = Pointer{};
                p.pos = p.downPos = in.pos;
                refreshHover(engine, in.id, p);
                const PointerEvent e = eventFor(in.id, p);
                p.pressed = pointerHandler(p.hovered, kPointerDown);
                sendPointer(p.pressed, kPointerDown, e);
                p.clickable = pointerHandler(p.hovered, kPointerClick);
                p.dragging = pointerHandler(p.hovered, kPointerDrag);
                // A tap anywhere else ends text entry.
                if (focus_ && focus_ != p.clickable)
                    if (auto* f = focus_->get<ui::InputField>()) f->setFocused(false);
                break;
            }
            case PointerInput::Phase::Move: {
                auto it = pointers_.find(in.id);
                if (it == pointers_.end()) break;
                Pointer& p = it->second;
                const Vec2 delta{in.pos.x - p.pos.x, p.pos.y - in.pos.y};
                p.pos = in.pos;
                if (p.dragging) sendPointer(p.dragging, kPointerDrag, eventFor(in.id, p, delta));
                // A finger that drags a list is scrolling it, not tapping the row it started on.
                if (p.dragging && p.clickable &&
                    std::hypot(p.pos.x - p.downPos.x, p.pos.y - p.downPos.y) > kDragThreshold)
                    p.clickable = nullptr;
                refreshHover(engine, in.id, p);
                break;
            }
            case PointerInput::Phase::Up: {
                auto it = pointers_.find(in.id);
                if (it == pointers_.end()) break;
                Pointer& p = it->second;
                p.pos = in.pos;
                refreshHover(engine, in.id, p);
                const PointerEvent e = eventFor(in.id, p);
                sendPointer(p.pressed, kPointerUp, e);
                if (p.clickable && p.clickable == pointerHandler(p.hovered, kPointerClick)) {
                    if (p.clickable->get<ui::InputField>()) focus_ = p.clickable;
                    sendPointer(p.clickable, kPointerClick, e);
                }
                // A lifted finger leaves what it was on.
                GameObject* left = pointerHandler(p.hovered, kPointerLeave);
                pointers_.erase(it);
                sendPointer(left, kPointerLeave, e);
                break;
            }
        }
    }
    for (auto& [id, p] : pointers_) refreshHover(engine, id, p);

    // The wheel scrolls whatever list lies under the mouse, as a drag would; the mouse need not
    // be pressed, so it is no pointer of its own.
    for (const WheelInput& w : keys.wheel) {
        Pointer at;
        at.pos = w.pos;
        PointerEvent e = eventFor(-1, at);
        e.scrollLines = w.lines;
        sendPointer(pointerHandler(hitTest(engine.scene(), w.pos), kPointerScroll), kPointerScroll, e);
    }

    if (focus_ && (!keys.text.empty() || keys.backspace || keys.enter))
        if (auto* f = focus_->get<ui::InputField>(); f && f->focused())
            f->type(keys.text, keys.backspace, keys.enter);
}

}  // namespace tf
