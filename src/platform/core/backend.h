#pragma once
// The narrow interface between the engine and a backend (the SDL window or the headless runner).
// Nothing here names SDL; backends translate their devices into these types.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/image.h"

namespace tf {

// One pointer event in canvas pixels (origin top left, y down). A finger or a held mouse button
// is one pointer; `id` tells several fingers apart.
struct PointerInput {
    enum class Phase { Down, Move, Up };
    int id = 0;
    Phase phase = Phase::Down;
    Vec2 pos;
};

// A key going down or up. Names are SDL's key names ("D", "Escape", "F11", "Return", "Left Alt"),
// which the player also sees when binding keys; a backend without SDL uses the same names.
struct KeyEvent {
    std::string name;
    bool down = true;
    bool repeat = false;  // the key is held and the system repeats it
};

// The mouse wheel turned over a canvas point; lines > 0 scrolls up (content moves down).
struct WheelInput {
    Vec2 pos;  // canvas pixels, y down
    float lines = 0;
};

// Keyboard and window events since the last frame.
struct KeyInput {
    std::string text;  // UTF-8 typed since the last frame, for the focused text input
    bool backspace = false;
    bool enter = false;
    bool focusLost = false;           // the window lost focus since the last frame (a quiet moment)
    bool focusGained = false;         // it got focus back
    bool minimised = false;           // the window was minimised
    bool restored = false;            // it came back from being minimised
    std::vector<KeyEvent> keyEvents;  // in the order they happened
    std::vector<WheelInput> wheel;
    std::vector<std::string> droppedFiles;  // paths of files dropped on the window
};

// Turns a string into a white picture of the text with alpha coverage; tinted when drawn.
class TextRasterizer {
public:
    virtual ~TextRasterizer() = default;
    virtual ImagePtr render(std::string_view utf8, int pixelSize, bool bold) = 0;
    // What decides the pixels of the words (fonts, library versions), for pictures kept on disk
    // with words in them: the same identity renders the same pixels. Empty when it can't be told,
    // and then nothing drawn with it is kept.
    virtual std::string identity() const { return {}; }
};

// Fills an audio buffer: implemented by the engine's mixer, called by the audio device.
// The SDL device calls it from its own thread; the headless runner from the main loop.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual void mix(float* interleavedStereo, int frames) = 0;
    // A device that plays in real time says, just before each mix, when it asked for the block:
    // the block is heard from then on, over its own length (seconds on std::chrono::steady_clock).
    // The headless runner, whose frames are the clock, never calls it.
    virtual void blockAskedAt(double steadySeconds) { (void)steadySeconds; }
};

// A window-backed device: events in, pictures and sound out.
class Backend {
public:
    virtual ~Backend() = default;
    // Collects input since the last call. Returns false once the player closed the window.
    virtual bool pollEvents(std::vector<PointerInput>& pointers, KeyInput& keys) = 0;
    virtual void present(const DrawList& list) = 0;
    virtual void startAudio(AudioSink& sink) = 0;
    virtual void stopAudio() = 0;
    virtual double seconds() const = 0;  // a monotonic clock
    // When (on seconds()) the last present put its picture on the screen, as near as the backend
    // can tell: a present that keeps the display's pace by waiting after the picture went up says
    // when it went up, not when the wait ended.
    virtual double lastShownAt() const = 0;
    virtual TextRasterizer& text() = 0;
};

}  // namespace tf
