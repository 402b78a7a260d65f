#pragma once
// A loaded scene: the objects of one build index. Scenes are built by designer code
// (src/scenes) and replaced as a whole by the scene loader.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"

namespace tf {

class Scene {
public:
    Scene(int buildIndex, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    int buildIndex() const { return buildIndex_; }
    // Tells this scene from every other one of the process, even one at the same address later.
    std::uint64_t serial() const { return serial_; }
    const std::string& name() const { return name_; }

    // A new object, active, under `parent` or at the top level.
    GameObject& create(std::string name, GameObject* parent = nullptr);
    // A template kept out of play (never active, never drawn), to be copied with instantiate().
    GameObject& createTemplate(std::string name);
    // Copies an object with its children and components; references inside the copied subtree
    // point to the copy's own parts. The copy's own active flag is the original's.
    GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
    // Destroys an object, at the end of this frame or after `delaySeconds` of game time.
    void destroy(GameObject& obj, double delaySeconds = 0);

    GameObject* findTemplate(std::string_view name) const { return templates_->findChild(name); }
    // The first active object with this tag, in hierarchy order.
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> roots() const;
    // Every object in hierarchy order (depth first), templates excluded.
    template <class F>
    void forEach(F&& f) const {
        for (auto& r : roots_) walk(*r, f);
    }

    // Every object shown (active in the hierarchy), in hierarchy order. An object switched off
    // hides its whole subtree, so the walk goes no deeper there.
    template <class F>
    void forEachActive(F&& f) const {
        for (auto& r : roots_) walkActive(*r, f);
    }

    bool live() const { return live_; }

private:
    friend class Engine;
    friend class GameObject;
    template <class F>
    static void walk(GameObject& o, F& f) {
        f(o);
        for (int i = 0; i < o.childCount(); ++i) walk(*o.child(i), f);
    }
    template <class F>
    static void walkActive(GameObject& o, F& f) {
        if (!o.activeInHierarchy()) return;
        f(o);
        for (int i = 0; i < o.childCount(); ++i) walkActive(*o.child(i), f);
    }
    void activate();  // runs awake and onEnable for everything active, once the build is done
    void purgeDestroyed();

    int buildIndex_;
    std::uint64_t serial_;
    std::string name_;
    bool live_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::unique_ptr<GameObject> templates_;
    struct PendingDestroy {
        std::uint64_t id;
        double at;
    };
    std::vector<PendingDestroy> pendingDestroy_;
    bool anyDestroyed_ = false;
};

}  // namespace tf
