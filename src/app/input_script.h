#pragma once
// Scripted input for headless runs (--input FILE): timed keyboard, pointer and window events, one a
// line, fed to the runner in the frame they fall due. The format is in docs/input_scripts.md.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace tf {
class HeadlessRunner;
}

namespace tf::app {

struct ScriptedEvent {
    enum class Kind {
        KeyDown,
        KeyUp,
        PointerDown,
        PointerMove,
        PointerUp,
        FocusLost,
        FocusGained,
        Minimised,
        Restored,
        Wheel,
        Text
    };
    double at = 0;  // seconds from the start of the run
    Kind kind = Kind::KeyDown;
    std::string key;   // keys: SDL's name, as the window reports it ("D", "Escape", "Left Alt")
    std::string text;  // text: what SDL's text input delivers, UTF-8
    int pointer = 0;
    Vec2 pos;  // canvas pixels, y down
    float lines = 0;
    int line = 0;  // where it was written
};

class InputScript {
public:
    static constexpr int kMaxPointers = 10;

    // Reads and checks the whole file first: on the first bad line, nullopt and "FILE:LINE: why".
    // Points must lie on a canvas of `canvas` pixels (the run's screen: see platform/screen.h).
    static std::optional<InputScript> load(const std::filesystem::path& file, Vec2 canvas,
                                           std::string& error);
    static std::optional<InputScript> parse(const std::string& text, const std::string& name, Vec2 canvas,
                                            std::string& error);

    // The frame an event is seen in: the first that starts at or after its time (frame n starts at
    // n/60 s of the run).
    static long long frameOf(double seconds);

    // Hands the runner every event due by `frame` that it has not had yet.
    void feed(HeadlessRunner& runner, long long frame);
    // Events not fed yet (due after the run's last frame).
    std::size_t left() const { return events_.size() - next_; }
    const std::vector<ScriptedEvent>& events() const { return events_; }

private:
    std::vector<ScriptedEvent> events_;  // in time order; events at one time in the file's order
    std::size_t next_ = 0;
};

}  // namespace tf::app
