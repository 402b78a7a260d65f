/*
 * Answers Escape with a single button press: each press searches the scene afresh for the active
 * BackStep drawn on top, and this component's own button or event serves only when there is none.
 */
#include "progress/back_key.h"

#include <climits>

#include "platform/core/scene.h"
#include "platform/input/keyboard.h"
#include "platform/ui/ui.h"

namespace tf {

namespace {
int canvasOrder(const GameObject& o) {
    // The nearest canvas counts, starting with the object itself.
    for (const GameObject* p = &o; p; p = p->parent())
        if (auto* canvas = p->get<ui::Canvas>()) return canvas->sortingOrder;
    return 0;
}
}  // namespace

void BackKey::update() {
    if (Keyboard::pressed("Escape")) OnClickEscape();
}

void BackKey::OnClickEscape() {
    if (BackStep* top = topmostPanel()) {
        if (top->back) top->back->press();
        return;
    }
    if (back)
        back->press();
    else
        onBack.invoke();
}

BackStep* BackKey::topmostPanel() const {
    BackStep* top = nullptr;
    int topOrder = INT_MIN;
    // Depth first is drawing order within a canvas: a later panel lies above an earlier one.
    gameObject().scene().forEach([&](GameObject& o) {
        auto* step = o.get<BackStep>();
        if (!step || !o.activeInHierarchy()) return;
        const int order = canvasOrder(o);
        // On a tie the later panel wins: orders 0, 5, 5 pick the third.
        if (order >= topOrder) {
            top = step;
            topOrder = order;
        }
    });
    return top;
}

}  // namespace tf
