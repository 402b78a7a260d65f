#pragma once
// Scene loading by build index. Scenes are registered as builders; a load is asynchronous: it is
// carried out at the start of a later frame, and its operation reports done from then on.
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tf {

class Engine;
class Scene;

struct AsyncOperation {
    bool isDone = false;
};

class SceneLoader {
public:
    using Builder = std::function<void(Scene&)>;
    // Registered once at start-up by the game's scene list.
    static void registerScene(int buildIndex, std::string name, Builder build);
    static bool hasScene(int buildIndex);
    static std::string sceneName(int buildIndex);

    std::shared_ptr<AsyncOperation> loadAsync(int buildIndex);
    // Builds and activates a scene at once (tests and start-up).
    void loadNow(Engine& engine, int buildIndex);
    void performPending(Engine& engine);
    int loadsPerformed() const { return loads_; }

    // Frames a load takes to finish, so the loading screen is seen.
    int framesPerLoad = 2;

private:
    struct Pending {
        int index;
        std::shared_ptr<AsyncOperation> op;
        int framesLeft;
    };
    std::vector<Pending> pending_;
    int loads_ = 0;
};

}  // namespace tf
