#pragma once
// Kinematic 2D physics: bodies move at the velocity set on them; box colliders report trigger
// contacts when they begin and when they end. Runs in fixed steps of game time.
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/object.h"

namespace tf {

class Rigidbody2D : public ComponentOf<Rigidbody2D> {
public:
    Vec2 velocity;
    void onEnable() override;
    void onDisable() override;
};

class BoxCollider : public ComponentOf<BoxCollider> {
public:
    Vec2 size{1, 1};
    Vec2 offset;
    bool isTrigger = true;
    // Whether the collider takes part in contacts, and whether pointers hit it. A pointer-only
    // area lets a held tile stay under the finger after its contact collider is off.
    bool contacts = true;
    bool pointerTarget = true;
    // Of the pointer targets under a point, those of the highest order are hit first; within an
    // order, the last to join. A catch-all area below everything takes a lower order.
    int pointerOrder = 0;

    Rect worldRect() const;
    // The body that carries this collider: on its own object or the nearest parent.
    Rigidbody2D* attachedBody() const;
    bool live() const { return isActiveAndEnabled(); }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
};

class Physics {
public:
    void step(float dt);
    void reset();
    void add(BoxCollider* c);
    void remove(BoxCollider* c);
    // Drops a destroyed collider's contacts without telling anyone: its object is going away.
    void forget(BoxCollider* c);
    void add(Rigidbody2D* b);
    void remove(Rigidbody2D* b);
    const std::vector<BoxCollider*>& colliders() const { return colliders_; }

private:
    void dispatch(BoxCollider& self, BoxCollider& other, bool begin);
    std::vector<BoxCollider*> colliders_;
    std::vector<Rigidbody2D*> bodies_;
    // Contacts as pairs of collider pointers, the lower address first.
    std::set<std::pair<BoxCollider*, BoxCollider*>> contacts_;
};

}  // namespace tf
