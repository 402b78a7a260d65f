#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace tf {

void Rigidbody2D::onEnable() { Engine::current().physics().add(this); }
void Rigidbody2D::onDisable() { Engine::current().physics().remove(this); }
void BoxCollider::onEnable() { Engine::current().physics().add(this); }
void BoxCollider::onDisable() { Engine::current().physics().remove(this); }
void BoxCollider::onDestroy() { Engine::current().physics().forget(this); }

Rect BoxCollider::worldRect() const {
    const Vec2 s = transform().lossyScale();
    const Vec2 c = transform().position() + offset * s;
    return Rect::centered(c, {size.x * std::fabs(s.x), size.y * std::fabs(s.y)});
}

Rigidbody2D* BoxCollider::attachedBody() const {
    for (GameObject* o = &gameObject(); o; o = o->parent())
        if (auto* b = o->get<Rigidbody2D>(); b && b->enabled()) return b;
    return nullptr;
}

void Physics::add(BoxCollider* c) {
    if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
}
// A collider that leaves keeps its contacts until the next step, which ends them; so that the
// other side hears of it, the pointer stays listed as gone (nullptr) until then.
void Physics::remove(BoxCollider* c) {
    for (auto& p : colliders_)
        if (p == c) p = nullptr;
}
void Physics::forget(BoxCollider* c) {
    std::erase_if(contacts_, [c](auto& p) { return p.first == c || p.second == c; });
    remove(c);
}
void Physics::add(Rigidbody2D* b) {
    if (std::find(bodies_.begin(), bodies_.end(), b) == bodies_.end()) bodies_.push_back(b);
}
void Physics::remove(Rigidbody2D* b) { std::erase(bodies_, b); }

void Physics::reset() {
    colliders_.clear();
    bodies_.clear();
    contacts_.clear();
}

void Physics::dispatch(BoxCollider& self, BoxCollider& other, bool begin) {
    GameObject& obj = self.gameObject();
    if (!obj.activeInHierarchy()) return;
    // The collider's own object hears of the contact, and so does the object of its body.
    // Handlers may add components; walk by index.
    auto tell = [&](GameObject& o) {
        for (std::size_t i = 0; i < o.components().size(); ++i) {
            Component* c = o.components()[i].get();
            if (begin)
                c->onTriggerEnter(other);
            else
                c->onTriggerExit(other);
            if (!o.activeInHierarchy()) break;
        }
    };
    tell(obj);
    if (Rigidbody2D* b = self.attachedBody();
        b && &b->gameObject() != &obj && b->gameObject().activeInHierarchy())
        tell(b->gameObject());
}

void Physics::step(float dt) {
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody2D* b = bodies_[i];
        if (b->isActiveAndEnabled() && (b->velocity.x != 0 || b->velocity.y != 0))
            b->transform().setPosition(b->transform().position() + b->velocity * dt);
    }

    // Contacts that ended: a collider gone or switched off, or the boxes apart.
    std::vector<std::pair<BoxCollider*, BoxCollider*>> ended;
    auto isLive = [this](BoxCollider* c) {
        return std::find(colliders_.begin(), colliders_.end(), c) != colliders_.end() && c->live();
    };
    for (auto& p : contacts_) {
        if (!isLive(p.first) || !isLive(p.second) || !p.first->worldRect().overlaps(p.second->worldRect()))
            ended.push_back(p);
    }
    for (auto& p : ended) contacts_.erase(p);
    std::erase(colliders_, nullptr);

    // Contacts that began, found with a sweep over the boxes sorted by their left edge.
    struct Entry {
        BoxCollider* c;
        Rect r;
        bool moving;
    };
    std::vector<Entry> live;
    live.reserve(colliders_.size());
    for (BoxCollider* c : colliders_)
        if (c->contacts && c->live()) live.push_back({c, c->worldRect(), c->attachedBody() != nullptr});
    std::sort(live.begin(), live.end(), [](const Entry& a, const Entry& b) { return a.r.x < b.r.x; });
    std::vector<std::pair<BoxCollider*, BoxCollider*>> began;
    for (std::size_t i = 0; i < live.size(); ++i) {
        for (std::size_t j = i + 1; j < live.size() && live[j].r.x < live[i].r.x + live[i].r.w; ++j) {
            if (!live[i].moving && !live[j].moving) continue;
            if (!live[i].r.overlaps(live[j].r)) continue;
            auto key = std::minmax(live[i].c, live[j].c);
            if (contacts_.insert(key).second) began.push_back(key);
        }
    }
    for (auto& [a, b] : ended) {
        if (a && isLive(a)) dispatch(*a, *b, false);
        if (b && isLive(b)) dispatch(*b, *a, false);
    }
    for (auto& [a, b] : began) {
        if (!contacts_.count({a, b})) continue;
        if (!a->live() || !b->live()) {
            contacts_.erase({a, b});
            continue;
        }
        // A side that leaves play in its own handler does not take the begin from the other side,
        // which hears the end at the next step like any contact with a collider switched off.
        dispatch(*a, *b, true);
        if (b->live()) dispatch(*b, *a, true);
    }
}

}  // namespace tf
