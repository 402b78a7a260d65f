#pragma once
// The engine's services as the game calls them: time, scenes, the preference store, random
// numbers, resources and the device.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/scene_loader.h"
#include "platform/store/device_identity.h"
#include "platform/store/prefs.h"

namespace tf {

struct Time {
    static float timeScale() { return Engine::current().timeScale(); }
    static void setTimeScale(float s) { Engine::current().setTimeScale(s); }
    static float deltaTime() { return Engine::current().deltaTime(); }
    static double time() { return Engine::current().gameTime(); }
    static double realTime() { return Engine::current().realTime(); }
    static float fixedDeltaTime() { return Engine::kFixedStep; }
    static long long frameCount() { return Engine::current().frameCount(); }
};

struct SceneManager {
    static std::shared_ptr<AsyncOperation> loadSceneAsync(int buildIndex) {
        return Engine::current().loader().loadAsync(buildIndex);
    }
    static const std::string& activeSceneName() { return Engine::current().scene().name(); }
    static int activeSceneIndex() { return Engine::current().scene().buildIndex(); }
};

inline Prefs& prefs() { return Engine::current().prefs(); }
inline BackendClient& backend() { return Engine::current().backend(); }
inline Random& random() { return Engine::current().random(); }

// Named templates the game loads from its resources: each is built once per scene, out of play.
class Resources {
public:
    using Builder = std::function<void(GameObject& root)>;
    static void registerTemplate(std::string name, Builder build);
    // The scene's template of that name, built on first use; nullptr for an unknown name.
    static GameObject* load(const std::string& name);
};

struct Application {
    static void quit() { Engine::current().requestQuit(); }
};

// Files the player dropped on the window, seen by update() in the frame they arrive.
struct FileDrops {
    static const std::vector<std::string>& thisFrame() { return Engine::current().droppedFiles(); }
};

struct Device {
    static void vibrate(int milliseconds);
    // The identifier that logs the player in (device_identity.h): 32 hex digits from the system's
    // random source, made on the first run and kept in the data folder (mode 0600) with a copy in
    // `store`. Stable across launches; never derived from the hardware. Worked out once a launch;
    // an empty id means none can be kept, and the leaderboard stays offline.
    static const DeviceIdentity& identity(Prefs& store);
    // identity(prefs()).id: the current engine's store.
    static std::string uniqueIdentifier();
    static int vibrations();  // how many vibrations were asked for, for tests
    // Whether the device has a vibrator: a desktop has none. Tests play a phone with
    // setCanVibrate(true); put back at every class-wide reset.
    static bool canVibrate();
    static void setCanVibrate(bool can);
};

}  // namespace tf

namespace tf {
// Class-wide values live as long as the process. Tests start each case from process start:
// every class with such values registers how to put them back.
bool registerClassWideReset(std::function<void()> reset);
void resetClassWide();
}  // namespace tf
