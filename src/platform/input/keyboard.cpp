/*
 * Answers the game's questions about keys and window state from the input the engine holds for the
 * frame, and turns fingers the game puts down into pointer inputs handed straight to the engine.
 */
#include "platform/input/keyboard.h"

#include <cctype>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/net/ads.h"
#include "platform/physics/physics.h"
#include "platform/ui/camera.h"

namespace tf {

const std::vector<KeyEvent>& Keyboard::events() {
    // Returned by reference, so the empty list has to outlive the call.
    static const std::vector<KeyEvent> none;
    Engine& e = Engine::current();
    if (e.ads().takesPointers()) return none;
    return e.keyInput().keyEvents;
}

bool Keyboard::sameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // tolower is undefined for negative values, which a plain char can hold, hence the casts.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool Keyboard::pressed(std::string_view name) {
    for (const KeyEvent& k : events())
        if (k.down && !k.repeat && sameKey(k.name, name)) return true;
    return false;
}

bool Keyboard::windowLeft() {
    const KeyInput& k = Engine::current().keyInput();
    return k.focusLost || k.minimised;
}

void Fingers::down(int id, Vec2 world) {
    Engine::current().touchNow({id, PointerInput::Phase::Down, Camera::worldToCanvas(world)});
}

void Fingers::up(int id) {
    Engine& e = Engine::current();
    // An id that is not down has no position to lift from; position() would give the origin.
    if (!e.input().isDown(id)) return;
    // Lifting at the last known position means the release itself moves nothing.
    e.touchNow({id, PointerInput::Phase::Up, e.input().position(id)});
}

bool Fingers::isDown(int id) { return Engine::current().input().isDown(id); }

std::vector<BoxCollider*> Fingers::targetsIn(Rect area) {
    std::vector<BoxCollider*> out;
    for (BoxCollider* c : Engine::current().physics().colliders()) {
        // The same conditions as the pointer hit test, except that pointer order plays no part.
        if (!c || !c->pointerTarget || !c->live()) continue;
        if (c->worldRect().overlaps(area)) out.push_back(c);
    }
    return out;
}

}  // namespace tf
