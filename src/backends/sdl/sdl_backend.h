#pragma once
// The desktop backend: an SDL window with a GPU renderer, touch and mouse input and an audio
// device, plus the SDL_ttf text rasterizer that the headless runner shares.
#include <memory>
#include <string>
#include <vector>

#include "backends/sdl/window_place.h"
#include "platform/core/backend.h"

namespace tf::sdl {

struct FrameAhead;

// How the window paints its frames.
enum class WindowPainting {
    Automatic,  // TILEFALL_PAINTING ("gpu" or "software") if set; else the GPU unless SDL's is a CPU one
    Gpu,        // SDL's renderer, whatever it is
    Software,   // the game's software renderer into the window surface
};

struct SdlOptions {
    // Window size in screen coordinates; 0 x 0 fits the largest 9:16 window on the display.
    int width = 540, height = 960;
    bool hidden = false;          // opened hidden, to be placed before show()
    int audioBufferFrames = 256;  // small buffers keep hit sounds close to the touch
    int audioRate = 48000;
    bool vsync = true;
    WindowPainting painting = WindowPainting::Automatic;
    std::string title = "Tilefall";
};

// Text in DejaVu Sans from TILEFALL_FONT_DIR (the environment variable wins over the built-in
// folder). Needs no display: only SDL_ttf is initialised.
std::unique_ptr<TextRasterizer> makeTextRasterizer();

// SDL's own spelling of a key's name ("d" gives "D", "escape" "Escape"), or "" when SDL knows no
// such key. Needs no display.
std::string keyName(const std::string& asked);

// Whether the environment names a display to open a window on (X11, Wayland, or a video driver
// asked for by name). Cheap; createWindowBackend still has the last word.
bool displayNamed();

// The desktop window, with what a desktop player expects of one beyond the Backend's frames.
class Window : public Backend {
public:
    // Desktop fullscreen (the display's own mode, no mode switch) or back to the window.
    virtual void setFullscreen(bool on) = 0;
    virtual bool fullscreen() const = 0;
    // Where the window last sat as a plain window (not fullscreen, maximised or minimised).
    virtual WindowPlace place() const = 0;
    // Moves and sizes the window; a place off every display of today is brought onto one.
    virtual void moveTo(const WindowPlace& place) = 0;
    // The usable area of every display (without panels and docks).
    virtual std::vector<WindowPlace> displays() const = 0;
    // The window manager's frame around the window, as far as it is known yet.
    virtual WindowFrame frame() const = 0;
    virtual void show() = 0;
    // The first frame, painted ahead (see paintAhead): the first present() only shows it when the
    // window has the size it was painted for and the list is the one painted.
    virtual void usePaintedAhead(std::shared_ptr<FrameAhead> frame) = 0;
    // The audio device opens on a thread of its own (see AudioDevice): waits at most `seconds`
    // for it, true once it is open. A sink given to startAudio plays from that moment.
    virtual bool waitForAudio(double seconds) = 0;
    // Leaving: the window goes from the screen at once, then the sound device is closed, waiting
    // at most `seconds`; false when it was still closing (see AudioDevice::closeWithin).
    virtual bool closeQuickly(double seconds) = 0;
};

// Opens the window, its painter and the audio device. Returns nullptr and says why when there is no
// display to open a window on, so the caller can fall back to running headless.
std::unique_ptr<Window> createWindowBackend(const SdlOptions& options, std::string* whyNot);

// The first frame painted on a thread of its own while the window opens, for a window surface of
// `width` x `height` pixels: a returning player's window opens at the size it was left at. Null
// where the window will paint on the GPU. `list` is read until the window's first present() has
// taken the frame, or until the frame is dropped (which waits for the painting), and must stay
// unchanged until then.
std::shared_ptr<FrameAhead> paintAhead(const DrawList& list, int width, int height);

// Asks the window to close, as the player's close button does.
void pushQuit();

// "gpu" or "software": how a backend made by createWindowBackend paints; "" for any other.
const char* paintingOf(Backend& backend);

// Puts a touch into the window's event queue as the touch screen would (canvas pixels in, SDL
// finger events with their own timestamps out), for benchmarks that measure from the event.
// False for any other backend.
bool pushTouch(Backend& backend, const PointerInput& touch);

// Paints `list` on a backend made by createWindowBackend, reads the window's pixels back, then
// presents. Returns nullptr for any other backend. For tests only: reading back stalls the GPU.
ImagePtr readBackForTest(Backend& backend, const DrawList& list);

}  // namespace tf::sdl
