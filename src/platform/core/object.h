#pragma once
// The scene graph: objects with an active flag, a tag, a name, ordered children, a transform and
// components. Components receive lifecycle hooks from the engine.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/routine.h"

namespace tf {

class GameObject;
class Component;
class Scene;
class BoxCollider;
struct PointerEvent;

// Translates references inside a copied subtree from the template's parts to the copy's parts.
class CloneMap {
public:
    void add(const void* from, void* to) { map_[from] = to; }
    template <class T>
    void operator()(T*& ref) const {
        if (!ref) return;
        auto it = map_.find(static_cast<const void*>(ref));
        if (it != map_.end()) ref = static_cast<T*>(it->second);
    }

private:
    std::unordered_map<const void*, void*> map_;
};

// Position, scale and rotation relative to the parent. Rotation turns only the drawing; the game
// keeps its tiles upright.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Vec2 localPosition;
    Vec2 localScale{1, 1};
    float localRotation = 0;  // degrees

    Vec2 position() const;  // world
    void setPosition(Vec2 world);
    Vec2 lossyScale() const;
    // Moves by a world distance along the object's own axes.
    void translate(Vec2 delta);
    GameObject& gameObject() const { return owner_; }

private:
    GameObject& owner_;
};

enum PointerEventKind : unsigned {
    kPointerDown = 1,
    kPointerUp = 2,
    kPointerEnter = 4,
    kPointerLeave = 8,
    kPointerClick = 16,
    kPointerDrag = 32,
    kPointerScroll = 64,  // the mouse wheel over the object
};

// What the draw-list builder looks for in a component. Asked every frame of every object, so it
// is a virtual answer rather than a dynamic_cast, which costs a string compare per type.
enum class DrawRole : std::uint8_t { None, Sprite, Particles, UiImage, UiText, Canvas, RectTransform, Mask };

class Component {
public:
    virtual ~Component() = default;
    virtual DrawRole drawRole() const { return DrawRole::None; }
    // drawRole(), asked once when the component joins its object: it never changes, and the
    // draw list and the pointer's hit test ask it of every component of every shown object.
    DrawRole role() const { return role_; }

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Lifecycle hooks, in the engine's order: awake when the object first becomes active,
    // onEnable/onDisable when the effective active state changes, start before the first update.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(BoxCollider& /*other*/) {}
    virtual void onTriggerExit(BoxCollider& /*other*/) {}
    // The screen changed shape (the window was resized or went full screen), heard at the start of
    // the next frame by every component that has woken, switched on or not.
    virtual void onScreenResized() {}

    // Pointer events, delivered to the nearest object up the hierarchy with a component that
    // declares the event in pointerEvents().
    virtual unsigned pointerEvents() const { return 0; }
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onPointerEnter(const PointerEvent&) {}
    virtual void onPointerLeave(const PointerEvent&) {}
    virtual void onPointerClick(const PointerEvent&) {}
    virtual void onPointerDrag(const PointerEvent&) {}
    virtual void onPointerScroll(const PointerEvent&) {}

    // Routines run until their first wait right here, then from the engine's frame loop.
    void startRoutine(Routine routine);
    void stopAllRoutines();
    // A delayed call of one of this component's operations by name (registered with `method`).
    void invoke(std::string_view method, double delaySeconds);
    bool isInvoking(std::string_view method) const;
    void cancelInvoke();

    virtual std::unique_ptr<Component> clone() const = 0;
    virtual void remap(const CloneMap&) {}

protected:
    Component() = default;
    Component(const Component&) = default;
    // Notes which per-frame hooks class D has of its own, so that the engine calls only those
    // (most components have neither). Until a class says, it is taken to have both.
    template <class D>
    void declareHooks() {
        hooks_ = std::uint8_t((hasOwnUpdate<D>() ? kUpdateHook : 0) |
                              (hasOwnFixedUpdate<D>() ? kFixedUpdateHook : 0));
        hooksOf_ = &typeid(D);
    }
    // Registers an operation under a name for invoke().
    template <class T>
    void method(std::string name, void (T::*fn)()) {
        methods_.push_back({std::move(name), [fn](Component& c) { (static_cast<T&>(c).*fn)(); }});
    }

private:
    friend class GameObject;
    friend class Engine;
    friend class Scene;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableHeard_ = false;  // onEnable ran and onDisable has not yet: disable hooks pair with it
    bool started_ = false;
    bool destroyed_ = false;
    DrawRole role_ = DrawRole::None;
    enum : std::uint8_t { kUpdateHook = 1, kFixedUpdateHook = 2 };
    std::uint8_t hooks_ = kUpdateHook | kFixedUpdateHook;
    const std::type_info* hooksOf_ = nullptr;  // the class that declared them
    // A hook named through D is Component's own (empty) one unless some class down to D overrides
    // it. One that cannot be named from here (made private, overloaded) counts as overridden.
    using Hook = void (Component::*)();
    template <class D>
    static constexpr bool hasOwnUpdate() {
        if constexpr (requires { &D::update; })
            return !std::is_same_v<decltype(&D::update), Hook>;
        else
            return true;
    }
    template <class D>
    static constexpr bool hasOwnFixedUpdate() {
        if constexpr (requires { &D::fixedUpdate; })
            return !std::is_same_v<decltype(&D::fixedUpdate), Hook>;
        else
            return true;
    }
    // The hooks the engine must call: all of them where the object is of a class below the one
    // that declared them, which may have hooks of its own.
    bool hasHook(std::uint8_t hook) const {
        return !hooksOf_ || typeid(*this) != *hooksOf_ || (hooks_ & hook);
    }
    std::vector<std::pair<std::string, std::function<void(Component&)>>> methods_;
    // Counts the moments a component may have become ready to start (it joined the running
    // scene, or it or its object was switched on): the engine looks for components to start only
    // after one, rather than over every component several times a frame.
    static inline std::uint64_t readyChanges_ = 0;
};

// Gives a component its copy operation; derive game and engine components from this.
template <class Derived>
class ComponentOf : public Component {
protected:
    ComponentOf() { declareHooks<Derived>(); }

public:
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

class GameObject {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag;
    Transform transform{*this};

    std::uint64_t id() const { return id_; }
    Scene& scene() const { return *scene_; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);

    GameObject* parent() const { return parent_; }
    int childCount() const { return int(children_.size()); }
    GameObject* child(int i) const { return children_[std::size_t(i)].get(); }
    // Re-parents; keeps the world position unless told otherwise. nullptr moves to the scene root.
    void setParent(GameObject* parent, bool keepWorldPosition = true);
    GameObject* findChild(std::string_view childName) const;  // direct children only

    template <class T, class... A>
    T& add(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    // The first live component that plays `role` (see DrawRole), cast to the class that plays it.
    template <class T>
    T* getByRole(DrawRole role) const {
        if (!hasRole(role)) return nullptr;
        for (auto& c : components_)
            if (c->role_ == role && !c->destroyed_) return static_cast<T*>(c.get());
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
        return out;
    }
    template <class T>
    T* getInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy_)
            if (T* t = get<T>()) return t;
        for (auto& ch : children_)
            if (T* t = ch->getInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Whether a component that plays `role` was ever added (it may have gone since): the draw
    // list and the hit test pass over objects without one at a glance.
    bool hasRole(DrawRole role) const { return roles_ & (1u << unsigned(role)); }

    bool destroyed() const { return destroyed_; }

private:
    friend class Scene;
    friend class Engine;
    friend class Component;
    void attach(std::unique_ptr<Component> c);
    void refreshActive(bool parentActive);
    void markDestroyed();

    Scene* scene_;
    std::uint64_t id_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::uint32_t roles_ = 0;  // a bit for each draw role among components_
};

// Asked of every component several times a frame.
inline bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy();
}

}  // namespace tf
