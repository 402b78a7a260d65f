/*
 * Works out world positions and scales from the chain of parents, and runs the lifecycle hooks as
 * objects and components are added, switched, moved or destroyed. Hooks run only while the scene
 * is live; before that just the flags change. awoken_ lets awake run once, and enableHeard_ pairs
 * each onDisable with an earlier onEnable. Since a hook may switch things again, the flags are set
 * before it is called and read afresh after it.
 */
#include "platform/core/object.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"

namespace tf {

namespace {
std::atomic<std::uint64_t> nextObjectId{1};
}

// ---- Transform ------------------------------------------------------------------------------

Vec2 Transform::lossyScale() const {
    Vec2 s = localScale;
    for (GameObject* p = owner_.parent(); p; p = p->parent()) s = s * p->transform.localScale;
    return s;
}

Vec2 Transform::position() const {
    GameObject* p = owner_.parent();
    if (!p) return localPosition;
    // With the parent at x 10 and scale 2, a local x of 3 lands at 16. Rotation of the parents
    // plays no part.
    return p->transform.position() + localPosition * p->transform.lossyScale();
}

void Transform::setPosition(Vec2 world) {
    GameObject* p = owner_.parent();
    if (!p) {
        localPosition = world;
        return;
    }
    Vec2 ps = p->transform.lossyScale();
    Vec2 d = world - p->transform.position();
    // The inverse of position(): world 16 under a parent at 10 with scale 2 gives 3. An axis
    // scaled to zero has no inverse, so its local value becomes 0.
    localPosition = {ps.x != 0 ? d.x / ps.x : 0, ps.y != 0 ? d.y / ps.y : 0};
}

void Transform::translate(Vec2 delta) {
    // Only the object's own rotation counts: at 90 degrees a delta of (1, 0) moves it by about (0,
    // 1).
    const float rad = localRotation * 3.14159265f / 180.f;
    const float c = std::cos(rad), s = std::sin(rad);
    setPosition(position() + Vec2{delta.x * c - delta.y * s, delta.x * s + delta.y * c});
}

// ---- Component ------------------------------------------------------------------------------

Transform& Component::transform() const { return owner_->transform; }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Counted even if the object is inactive, ahead of the return below, so the engine knows to
    // look for starts again.
    if (on) ++readyChanges_;
    if (!owner_ || !owner_->activeInHierarchy() || !owner_->scene().live()) return;
    if (on) {
        if (!awoken_) {
            awoken_ = true;
            awake();
        }
        if (!enabled_ || !owner_->activeInHierarchy()) return;  // awake switched it off again
        enableHeard_ = true;
        onEnable();
    } else {
        // Reached when awake switches its own component off: onEnable has not run, so onDisable
        // must not either.
        if (!enableHeard_) return;
        enableHeard_ = false;
        // Cleared before the hook, so these calls do not sweep away what onDisable itself sets
        // going.
        Engine::current().stopRoutines(*this);
        Engine::current().cancelInvokes(*this);
        onDisable();
    }
}

void Component::startRoutine(Routine routine) { Engine::current().startRoutine(*this, std::move(routine)); }
void Component::stopAllRoutines() { Engine::current().stopRoutines(*this); }
void Component::invoke(std::string_view name, double delay) {
    Engine::current().addInvoke(*this, std::string(name), delay);
}
bool Component::isInvoking(std::string_view name) const { return Engine::current().hasInvoke(*this, name); }
void Component::cancelInvoke() { Engine::current().cancelInvokes(*this); }

// ---- GameObject -----------------------------------------------------------------------------

GameObject::GameObject(Scene& scene, std::string n)
    : name(std::move(n)), scene_(&scene), id_(nextObjectId++) {}

GameObject::~GameObject() = default;

GameObject* GameObject::findChild(std::string_view n) const {
    for (auto& c : children_)
        if (c->name == n) return c.get();
    return nullptr;
}

void GameObject::attach(std::unique_ptr<Component> c) {
    c->owner_ = this;
    c->role_ = c->drawRole();
    roles_ |= 1u << unsigned(c->role_);
    // Taken before the move empties c; the component stays at its heap address when the vector
    // grows.
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (scene_->live() && Engine::exists()) {
        Engine::current().registerComponent(ref);
        if (activeInHierarchy_) {
            ref.awoken_ = true;
            ref.awake();
            if (ref.enabled_ && !ref.destroyed_ && activeInHierarchy_) {
                ref.enableHeard_ = true;
                ref.onEnable();
            }
        }
    }
}

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Recomputes the effective active state of this subtree and runs enable/disable hooks where it
// changed. Hooks may switch other objects; each call works from the current flags.
void GameObject::refreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_ && !destroyed_;
    const bool live = scene_->live();
    if (now != activeInHierarchy_) {
        // Stored before the hooks run, so they see the new state and a nested setActive compares
        // against it.
        activeInHierarchy_ = now;
        if (now) ++Component::readyChanges_;
        if (live) {
            // Walked by index because a hook may attach a component and reallocate the vector.
            for (std::size_t i = 0; i < components_.size(); ++i) {
                Component* c = components_[i].get();
                if (c->destroyed_) continue;
                if (now) {
                    if (!activeInHierarchy_) break;
                    if (!c->awoken_) {
                        c->awoken_ = true;
                        c->awake();
                    }
                    if (c->enabled_ && activeInHierarchy_) {
                        c->enableHeard_ = true;
                        c->onEnable();
                    }
                } else if (c->enableHeard_) {
                    // Only what was enabled hears the disable: a hook earlier in this object may
                    // have switched it off before the later components were enabled.
                    c->enableHeard_ = false;
                    Engine::current().stopRoutines(*c);
                    Engine::current().cancelInvokes(*c);
                    c->onDisable();
                }
            }
        }
    }
    // Reads the flag again, as a hook above may have changed it. Children whose own state is
    // unchanged run no hooks.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActive(activeInHierarchy_);
}

void GameObject::setParent(GameObject* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    // Must be read while the old parent is still linked, as it depends on that parent's position
    // and scale.
    const Vec2 world = transform.position();
    std::unique_ptr<GameObject> self;
    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
    if (it == from.end()) return;
    // Ownership is held here across the erase, which would otherwise delete this object.
    self = std::move(*it);
    from.erase(it);
    parent_ = newParent;
    (newParent ? newParent->children_ : scene_->roots_).push_back(std::move(self));
    // Needs parent_ already set, since it divides by the new parent's scale. Only the position is
    // kept; localScale stays, so the world scale may change.
    if (keepWorld) transform.setPosition(world);
    refreshActive(newParent ? newParent->activeInHierarchy_ : true);
}

void GameObject::markDestroyed() {
    if (destroyed_) return;
    // Done while destroyed_ is still false, so the whole subtree hears onDisable before any
    // onDestroy below.
    if (activeInHierarchy_) {
        activeSelf_ = false;
        refreshActive(false);
    }
    destroyed_ = true;
    if (Engine::exists()) Engine::current().input().forget(*this);
    for (auto& c : components_) {
        if (c->destroyed_) continue;
        if (scene_->live() && Engine::exists()) {
            Engine::current().stopRoutines(*c);
            Engine::current().cancelInvokes(*c);
            // A component that never woke has nothing to undo and hears no onDestroy.
            if (c->awoken_) c->onDestroy();
            Engine::current().unregisterComponent(*c);
        }
        // Only marked, not freed: it stays in components_, where get() and the other lookups pass
        // over it.
        c->destroyed_ = true;
    }
    for (auto& ch : children_) ch->markDestroyed();
}

}  // namespace tf
