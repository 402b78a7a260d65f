#pragma once
// The headless runner: no window, a fixed 60 fps frame clock, scripted pointers, audio mixed into
// a buffer and screenshots painted by the software renderer. Tests, demos and benchmarks run the
// real scenes through it.
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/net/backend_connection.h"
#include "platform/ui/screen.h"

namespace tf {

class GameObject;
class SoftwareRenderer;

struct HeadlessOptions {
    std::uint32_t seed = 1;
    bool render = false;              // build a draw list every frame (screenshots build one on demand)
    bool mixAudio = true;             // run the mixer at the frame clock
    bool captureAudio = false;        // keep every mixed sample for inspection
    std::filesystem::path prefsFile;  // empty: an in-memory store
    bool text = true;                 // rasterize text with the game's font
    // The screen in pixels, as a window of this size would have it (--size).
    int width = kDesignWidth, height = kDesignHeight;
    // The game-backend service; headless runs wait for its answers at each frame's delivery
    // point, so what a run sees never depends on the machine's speed.
    BackendConnection backend = [] {
        BackendConnection c;
        c.waitForAnswers = true;
        return c;
    }();
};

class HeadlessRunner {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    explicit HeadlessRunner(HeadlessOptions options = {});
    ~HeadlessRunner();

    Engine& engine() { return *engine_; }
    void loadScene(int buildIndex);

    void step(int frames = 1);
    void stepSeconds(double seconds);
    // One frame of the given length with the queued input, as a window's uneven clock would run it.
    void stepLasting(double seconds);
    // One frame of the given length with exactly this input (replays). Input queued by the calls
    // below waits for the next step().
    void stepWith(double seconds, const std::vector<PointerInput>& pointers, const KeyInput& keys);

    // Pointers, by world position or by object. The event is handled in the next frame.
    void pointerDown(Vec2 world, int id = 0);
    void pointerMove(Vec2 world, int id = 0);
    void pointerUp(int id = 0);
    // Lifts the pointer at a point of its own (a finger may move and lift in one event).
    void pointerUpCanvas(Vec2 canvas, int id = 0);
    void pointerDownCanvas(Vec2 canvas, int id = 0);
    void pointerMoveCanvas(Vec2 canvas, int id = 0);
    // Down, a frame, up, a frame.
    void tapWorld(Vec2 world, int id = 0);
    // Taps the centre of a UI object's rectangle, or of a world object's collider.
    void tap(const GameObject& obj, int id = 0);
    void typeText(const std::string& utf8, bool enter = false);
    void backspace() { keys_.backspace = true; }
    // Keys and window events, as the window would report them: seen in the next frame.
    void keyDown(const std::string& name, bool repeat = false) {
        keys_.keyEvents.push_back({name, true, repeat});
    }
    void keyUp(const std::string& name) { keys_.keyEvents.push_back({name, false, false}); }
    void loseFocus() { keys_.focusLost = true; }
    void gainFocus() { keys_.focusGained = true; }
    void minimise() { keys_.minimised = true; }
    void restore() { keys_.restored = true; }
    void wheel(Vec2 canvas, float lines) { keys_.wheel.push_back({canvas, lines}); }
    // As if the file were dropped on the window: seen in the next frame.
    void dropFile(const std::string& path);
    bool pointerIsDown(int id = 0) const;

    // As if the window were resized: the scene hears of it at the start of the next frame.
    void resize(int width, int height);

    // Paints the current scene into a PNG, at the screen's size in pixels.
    bool screenshot(const std::filesystem::path& file);
    std::shared_ptr<Image> paint();

    // Audio mixed so far (captureAudio) as interleaved stereo.
    const std::vector<float>& audio() const { return audio_; }
    long long audioFramesMixed() const;

private:
    void frame();
    void runFrame(double seconds);
    void mixUpTo(double frameSeconds);
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<SoftwareRenderer> renderer_;
    HeadlessOptions options_;
    std::vector<PointerInput> queued_;
    KeyInput keys_;
    std::vector<int> down_;
    std::vector<Vec2> lastPos_;
    std::vector<float> audio_;
    std::vector<float> block_;
    long long fixedFrames_ = 0;  // frames of kFrameSeconds run so far
    double otherSeconds_ = 0;    // and the length of all the others
};

}  // namespace tf
