#pragma once
// The desktop backend: an SDL window with a GPU renderer, touch and mouse input and an audio
// device, plus the SDL_ttf text rasterizer that the headless runner shares.
#include <memory>
#include <string>

#include "platform/backend.h"

namespace tf::sdl {

// How the window paints its frames.
enum class WindowPainting {
    Automatic,  // TILEFALL_PAINTING ("gpu" or "software") if set; else the GPU unless SDL's is a CPU one
    Gpu,        // SDL's renderer, whatever it is
    Software,   // the game's software renderer into the window surface
};

struct SdlOptions {
    int width = 540, height = 960;  // window size in screen coordinates
    int audioBufferFrames = 256;    // small buffers keep hit sounds close to the touch
    int audioRate = 48000;
    bool vsync = true;
    WindowPainting painting = WindowPainting::Automatic;
    std::string title = "Tilefall";
};

// Text in DejaVu Sans from TILEFALL_FONT_DIR (the environment variable wins over the built-in
// folder). Needs no display: only SDL_ttf is initialised.
std::unique_ptr<TextRasterizer> makeTextRasterizer();

// Whether the environment names a display to open a window on (X11, Wayland, or a video driver
// asked for by name). Cheap; createWindowBackend still has the last word.
bool displayNamed();

// Opens the window, its painter and the audio device. Returns nullptr and says why when there is no
// display to open a window on, so the caller can fall back to running headless.
std::unique_ptr<Backend> createWindowBackend(const SdlOptions& options, std::string* whyNot);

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
