#include "platform/core/scene_loader.h"

#include <malloc.h>

#include <stdexcept>

#include "platform/core/engine.h"
#include "platform/core/frame_watcher.h"
#include "platform/core/log.h"
#include "platform/store/prefs.h"

namespace tf {

namespace {
struct Entry {
    std::string name;
    SceneLoader::Builder build;
};
std::map<int, Entry>& registry() {
    static std::map<int, Entry> r;
    return r;
}
}  // namespace

void SceneLoader::registerScene(int index, std::string name, Builder build) {
    registry()[index] = {std::move(name), std::move(build)};
}
bool SceneLoader::hasScene(int index) { return registry().count(index) > 0; }
std::string SceneLoader::sceneName(int index) {
    auto it = registry().find(index);
    return it == registry().end() ? std::string() : it->second.name;
}

std::shared_ptr<AsyncOperation> SceneLoader::loadAsync(int index) {
    auto op = std::make_shared<AsyncOperation>();
    pending_.push_back({index, op, framesPerLoad});
    return op;
}

void SceneLoader::loadNow(Engine& engine, int index) {
    auto it = registry().find(index);
    if (it == registry().end()) throw std::out_of_range("no scene with build index " + std::to_string(index));
    if (FrameWatcher* w = engine.watcher()) w->sceneBuilding(engine, index);
    auto scene = std::make_unique<Scene>(index, it->second.name);
    // Build into the new scene before it becomes current, then swap and activate.
    it->second.build(*scene);
    engine.replaceScene(std::move(scene));
    ++loads_;
}

void SceneLoader::performPending(Engine& engine) {
    if (pending_.empty()) return;
    for (auto& p : pending_) --p.framesLeft;
    if (pending_.front().framesLeft > 0) return;
    Pending p = pending_.front();
    pending_.erase(pending_.begin());
    if (!hasScene(p.index)) {
        Log::error("No scene with build index " + std::to_string(p.index));
        return;
    }
    // Whoever watches the runs sees the scene end as it stood, before the next one's time is set.
    if (FrameWatcher* w = engine.watcher()) w->sceneLeaving(engine);
    // A scene change is a quiet moment: fold the store's journal so that writing never waits on
    // the disk during play.
    engine.prefs().checkpoint();
    // The scene being replaced ran on while this load was pending, and may have frozen time again
    // (a run that ends once more during the loading frames): the next scene starts with it running.
    engine.setTimeScale(1);
    loadNow(engine, p.index);
    malloc_trim(0);
    p.op->isDone = true;
    // Loads still waiting belonged to the scene that was just replaced; they go on, as asked.
}

}  // namespace tf
