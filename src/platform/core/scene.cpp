/*
 * Keeps a scene's objects as a tree of owning pointers and takes them from building to removal.
 * While a scene is being built, objects are only linked in; activate() then registers their
 * components and runs the first hooks, and from there on instantiate() registers what it copies
 * itself. Destroying only marks an object or queues its id, and purgeDestroyed() later frees what
 * is marked. Templates hang from a holder outside roots_, so walks, tag searches and the sweep
 * pass them by.
 */
#include "platform/core/scene.h"

#include <algorithm>
#include <atomic>
#include <functional>

#include "platform/core/engine.h"

namespace tf {

namespace {
std::atomic<std::uint64_t> nextSceneSerial{1};
}

Scene::Scene(int buildIndex, std::string name)
    : buildIndex_(buildIndex),
      serial_(nextSceneSerial++),
      name_(std::move(name)),
      templates_(std::make_unique<GameObject>(*this, "templates")) {
    templates_->activeSelf_ = false;
}

// Left to itself, member destruction would run in reverse order of declaration and free templates_
// before roots_.
Scene::~Scene() {
    // Objects first, so their hooks still see the template holder.
    roots_.clear();
    templates_.reset();
}

GameObject& Scene::create(std::string name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    // Moving the unique_ptr into a list leaves the object where it is, so this reference stays
    // good.
    GameObject& ref = *obj;
    ref.parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(obj));
    ref.refreshActive(parent ? parent->activeInHierarchy_ : true);
    return ref;
}

GameObject& Scene::createTemplate(std::string name) { return create(std::move(name), templates_.get()); }

namespace {
// Copies one object's own fields, not its subtree: children, components and the active flag are
// left to instantiate(). The transform is mapped as well as the object, since a component may
// refer to either.
std::unique_ptr<GameObject> copyTree(Scene& scene, const GameObject& src, CloneMap& map) {
    auto dst = std::make_unique<GameObject>(scene, src.name);
    dst->tag = src.tag;
    dst->transform.localPosition = src.transform.localPosition;
    dst->transform.localScale = src.transform.localScale;
    dst->transform.localRotation = src.transform.localRotation;
    map.add(&src, dst.get());
    map.add(&src.transform, &dst->transform);
    return dst;
}
}  // namespace

// Works in three passes: copy the objects, clone their components, then remap references.
// Remapping waits until the map is full because a component may point to one further along in the
// subtree.
GameObject& Scene::instantiate(const GameObject& original, GameObject* parent) {
    CloneMap map;
    std::vector<std::pair<const GameObject*, GameObject*>> pairs;
    // Objects first, so that every reference inside the subtree has somewhere to go.
    std::function<std::unique_ptr<GameObject>(const GameObject&)> copy = [&](const GameObject& src) {
        auto dst = copyTree(*this, src, map);
        dst->activeSelf_ = src.activeSelf_;
        pairs.push_back({&src, dst.get()});
        for (int i = 0; i < src.childCount(); ++i) {
            auto ch = copy(*src.child(i));
            ch->parent_ = dst.get();
            dst->children_.push_back(std::move(ch));
        }
        return dst;
    };
    auto root = copy(original);
    for (auto& [src, dst] : pairs) {
        for (auto& c : src->components_) {
            if (c->destroyed_) continue;
            auto cc = c->clone();
            cc->owner_ = dst;
            cc->role_ = c->role_;
            // One bit for each role present on the object: role value 3 sets bit 3, which is 8.
            dst->roles_ |= 1u << unsigned(cc->role_);
            // The copy has had no hooks yet, whatever its original went through; activate() would
            // pass over a component still marked awoken.
            cc->awoken_ = false;
            cc->enableHeard_ = false;
            cc->started_ = false;
            map.add(c.get(), cc.get());
            dst->components_.push_back(std::move(cc));
        }
    }
    for (auto& [src, dst] : pairs)
        for (auto& c : dst->components_) {
            c->remap(map);
            // Before activation nothing is registered here, as activate() registers the whole
            // tree.
            if (live_ && Engine::exists()) Engine::current().registerComponent(*c);
        }
    GameObject& ref = *root;
    root->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(root));
    ref.refreshActive(parent ? parent->activeInHierarchy_ : true);
    return ref;
}

void Scene::destroy(GameObject& obj, double delaySeconds) {
    if (delaySeconds <= 0 || !Engine::exists()) {
        obj.markDestroyed();
        anyDestroyed_ = true;
        return;
    }
    // The id is kept rather than a pointer, since the object may be freed before its time. A delay
    // of 2 asked for at game time 10 falls due at the first purge at 12 or later.
    pendingDestroy_.push_back({obj.id(), Engine::current().gameTime() + delaySeconds});
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    forEach([&](GameObject& o) {
        // The walk cannot stop early, so the test on found keeps the first match.
        if (!found && o.activeInHierarchy() && o.tag == tag) found = &o;
    });
    return found;
}

std::vector<GameObject*> Scene::roots() const {
    std::vector<GameObject*> out;
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

void Scene::activate() {
    live_ = true;
    std::vector<GameObject*> all;
    // A fixed list, because hooks may add objects while the loops below run. Depth-first order
    // puts a parent ahead of its children, so its activeInHierarchy_ is already set when theirs is
    // worked out.
    forEach([&](GameObject& o) { all.push_back(&o); });
    for (GameObject* o : all)
        for (auto& c : o->components_) Engine::current().registerComponent(*c);
    // Every object's effective state is known before any hook runs, so an awake hook finds any
    // active object of the scene by tag, wherever it stands in the hierarchy.
    for (GameObject* o : all)
        o->activeInHierarchy_ =
            o->activeSelf_ && !o->destroyed_ && (!o->parent_ || o->parent_->activeInHierarchy_);
    ++Component::readyChanges_;
    // Then awake and enable in hierarchy order, as a freshly loaded scene does. Hooks may switch
    // objects on or off; an object switched on by a hook has had its hooks already.
    for (GameObject* o : all) {
        // Goes by index and reads the size again each time, since a hook may add components and
        // move the vector's storage. It stops once a hook switches the object off.
        for (std::size_t i = 0; i < o->components_.size() && o->activeInHierarchy_; ++i) {
            Component* c = o->components_[i].get();
            if (c->destroyed_ || c->awoken_) continue;
            c->awoken_ = true;
            c->awake();
            // awake() may have disabled or destroyed the component, or switched its object off;
            // then onEnable() is not called here.
            if (c->enabled_ && o->activeInHierarchy_ && !c->destroyed_) {
                c->enableHeard_ = true;
                c->onEnable();
            }
        }
    }
}

void Scene::purgeDestroyed() {
    if (Engine::exists()) {
        const double now = Engine::current().gameTime();
        for (std::size_t i = 0; i < pendingDestroy_.size();) {
            if (pendingDestroy_[i].at <= now) {
                const auto id = pendingDestroy_[i].id;
                // The next entry slides into place i, so i moves on only when nothing is erased.
                pendingDestroy_.erase(pendingDestroy_.begin() + long(i));
                forEach([&](GameObject& o) {
                    if (o.id() == id && !o.destroyed()) o.markDestroyed();
                });
                anyDestroyed_ = true;
            } else {
                ++i;
            }
        }
    }
    if (!anyDestroyed_) return;
    // Lowered before the sweep, so that a destroy() made while objects are being freed raises it
    // again for the next purge.
    anyDestroyed_ = false;
    std::function<void(std::vector<std::unique_ptr<GameObject>>&)> sweep =
        [&](std::vector<std::unique_ptr<GameObject>>& list) {
            // Erasing an object frees its whole subtree; the sweep then goes down only into the
            // survivors.
            std::erase_if(list, [](auto& o) { return o->destroyed(); });
            for (auto& o : list) sweep(o->children_);
        };
    sweep(roots_);
}

}  // namespace tf
