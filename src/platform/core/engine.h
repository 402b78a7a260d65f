#pragma once
// The engine: one main thread runs the frame loop over the current scene. It owns time,
// routines and delayed calls, physics, pointer input, audio, the preference store, the scene
// loader and the draw list. Game code reaches it through the small facades (time.h, ...).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/frame_stand_in.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/net/backend_connection.h"
#include "platform/ui/draw_list.h"

namespace tf {

class Physics;
class PointerInputSystem;
class Mixer;
class Prefs;
class SceneLoader;
class TextCache;
namespace ads {
class AdService;
}

class FrameWatcher;

// Everything the frame clock carries from one frame into the next: a run started again from these
// steps its physics and comes due on its timers exactly as it did.
struct EngineClock {
    double gameTime = 0, realTime = 0, fixedTime = 0, fixedAccumulator = 0;
    long long frameCount = 0;
    float timeScale = 1;
};

struct EngineOptions {
    std::uint32_t seed = 1;
    bool render = true;  // build the draw list each frame
};

class Engine {
public:
    explicit Engine(EngineOptions options, std::unique_ptr<Prefs> prefs, TextRasterizer* text);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static bool exists();

    // One frame of `realDeltaSeconds` with the input gathered since the last frame.
    void frame(double realDeltaSeconds, const std::vector<PointerInput>& pointers = {},
               const KeyInput& keys = {});
    const DrawList& drawList() const { return drawList_; }
    void setRendering(bool on) { options_.render = on; }

    Scene& scene() { return *scene_; }
    // Replaces the current scene with a freshly built one (used by the loader and by tests).
    void replaceScene(std::unique_ptr<Scene> next);

    // Time.
    float timeScale() const { return timeScale_; }
    // Time stopping (a pause, a game over, a tutorial) is a quiet moment for the store.
    void setTimeScale(float s);
    double gameTime() const { return gameTime_; }
    double realTime() const { return realTime_; }
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    long long frameCount() const { return frameCount_; }
    // The frame being run, counting every frame this engine has run (a replay watched sets the
    // frame count back, never this); 0 between frames, and while a scene is built between them.
    std::uint64_t frameSerial() const { return frameSerial_; }
    // A pointer event handled at once, in the middle of the frame (a finger the game puts down).
    void touchNow(const PointerInput& in);
    // Keyboard and window events of the frame being run.
    const KeyInput& keyInput() const { return keyInput_; }
    // Desktop window mode: the game states its wish, the window backend follows it between frames.
    void requestFullscreen(bool on) { fullscreenWanted_ = on; }
    bool fullscreenWanted() const { return fullscreenWanted_; }
    // How long after a frame begins it is on screen (the window's present waits for the display),
    // as the frame loop last saw it; 0 where frames are not shown. What moves with the music is
    // drawn where it will be by then.
    void setFrameShownAfter(double seconds) { frameShownAfter_ = seconds; }
    double frameShownAfter() const { return frameShownAfter_; }
    // The player chose to quit; the frame loop ends after this frame.
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Files dropped on the window during the frame being run.
    const std::vector<std::string>& droppedFiles() const { return droppedFiles_; }
    static constexpr float kFixedStep = 0.02f;

    Physics& physics() { return *physics_; }
    PointerInputSystem& input() { return *input_; }
    Mixer& mixer() { return *mixer_; }
    Prefs& prefs() { return *prefs_; }
    SceneLoader& loader() { return *loader_; }
    Random& random() { return random_; }
    Random& effectsRandom() { return effectsRandom_; }  // particles: never disturbs the game's draws
    TextCache& text() { return *text_; }
    ads::AdService& ads() { return *ads_; }
    // The game-backend client, connected on first use as the options say.
    BackendClient& backend();
    void setBackend(std::unique_ptr<BackendClient> client) { backend_ = std::move(client); }
    // Where backend() connects on first use (the in-process service unless told otherwise).
    void setBackendConnection(BackendConnection c) { backendConnection_ = std::move(c); }
    const BackendConnection& backendConnection() const { return backendConnection_; }
    // A fresh client on the backend connection (the adverts keep one of their own). Throws
    // std::invalid_argument for a connection this program cannot make.
    std::unique_ptr<BackendClient> connectBackend() const;
    // How every engine of this process opens the in-process service: the engine includes no
    // service, so the program that links one sets this once, before its first engine connects.
    static void setInProcessTransport(InProcessTransportFactory factory);

    // Components register here when they become part of the running scene.
    void registerComponent(Component& c);
    void unregisterComponent(Component& c);

    // Routines and delayed calls (see Component::startRoutine / invoke).
    void startRoutine(Component& owner, Routine routine);
    void stopRoutines(const Component& owner);
    void addInvoke(Component& owner, std::string method, double delay);
    bool hasInvoke(const Component& owner, std::string_view method) const;
    void cancelInvokes(const Component& owner);

    EngineClock clock() const;
    void setClock(const EngineClock& c);
    // Sees every scene being built and every frame's input (replays record through it); null for none.
    void setWatcher(FrameWatcher* w) { watcher_ = w; }
    FrameWatcher* watcher() const { return watcher_; }
    // Hands the frames to a stand-in until it is finished (see frame_stand_in.h); null ends one now.
    void setStandIn(std::unique_ptr<FrameStandIn> s);
    FrameStandIn* standIn() const { return standIn_.get(); }
    // Puts another store in the player's one's place (a replay watched plays in a store of its own)
    // and hands back the one it replaced.
    std::unique_ptr<Prefs> replacePrefs(std::unique_ptr<Prefs> prefs);

    // Called around fixed steps, for tests and tools that need to see each physics step.
    std::function<void()> afterFixedStep;

private:
    void runFixedSteps();
    void runStarts();
    void runUpdates();
    void runTimers();
    void runEndOfFrame();
    void resumeRoutine(std::uint64_t seq);
    void buildDrawList();
    void pruneComponents();
    void tellScreenResized();

    EngineOptions options_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<PointerInputSystem> input_;
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<Prefs> prefs_;
    std::unique_ptr<SceneLoader> loader_;
    std::unique_ptr<TextCache> text_;
    std::unique_ptr<ads::AdService> ads_;
    std::unique_ptr<BackendClient> backend_;
    BackendConnection backendConnection_;
    Random random_;
    Random effectsRandom_;
    DrawList drawList_;

    float timeScale_ = 1;
    double gameTime_ = 0, realTime_ = 0, fixedTime_ = 0;
    double fixedAccumulator_ = 0;
    float deltaTime_ = 0, unscaledDeltaTime_ = 0;
    long long frameCount_ = 0;
    std::uint64_t framesRun_ = 0, frameSerial_ = 0;
    std::vector<std::string> droppedFiles_;
    KeyInput keyInput_;
    bool fullscreenWanted_ = false;
    bool quitRequested_ = false;
    double frameShownAfter_ = 0;
    unsigned screenSeen_ = 0;
    FrameWatcher* watcher_ = nullptr;
    std::unique_ptr<FrameStandIn> standIn_;
    bool standingIn_ = false;  // inside the stand-in's play(): its frames are the engine's own

    std::vector<Component*> components_;
    // The components among them whose class has an update, or a fixed update, of its own, in the
    // same order: the others' hooks do nothing, so the frame goes over only these.
    std::vector<Component*> updaters_, fixedUpdaters_;
    bool componentsDirty_ = false;
    std::uint64_t startsLookedAt_ = ~std::uint64_t(0);  // the change count runStarts last looked at

    struct RunningRoutine {
        Component* owner;
        Routine routine;
        std::uint64_t seq;        // stable id
        std::uint64_t waitOrder;  // when its current wait was made; breaks ties of due times
    };
    std::vector<RunningRoutine> routines_;
    struct PendingInvoke {
        Component* owner;
        std::string method;
        double due;
        std::uint64_t seq;
    };
    std::vector<PendingInvoke> invokes_;
    std::uint64_t seq_ = 0;
};

}  // namespace tf
