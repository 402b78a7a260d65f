#pragma once
// Frames painted on the CPU by the game's own software renderer and shown through the window's
// surface (shared memory on X11). Where SDL's renderer is itself a software rasterizer (Mesa's
// llvmpipe on a display with no GPU driver, or SDL's "software" renderer), emulating a GPU costs
// several times what the software renderer's fast paths do and buys nothing.
#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "platform/ui/draw_list.h"
#include "platform/ui/image.h"

struct SDL_Window;
struct SDL_Renderer;

namespace tf {
class SoftwareRenderer;
}

namespace tf::sdl {

// A frame painted on a thread of its own for a window surface of a given size, before the window
// can show it (see paintAhead).
struct FrameAhead {
    std::future<std::unique_ptr<SoftwareRenderer>> painted;  // waits for the painting when dropped
};

// Paints `list` as a surface of that size would show it, on a thread of its own.
std::shared_ptr<FrameAhead> paintFrameAhead(const DrawList& list, int width, int height);

class SurfacePresenter {
public:
    // Null, saying why, when the window has no surface to paint into. With `framesPerSecond`
    // above 0, present() paces itself as vsync would: it returns no sooner than a frame's time
    // after the last one did.
    static std::unique_ptr<SurfacePresenter> create(SDL_Window* window, int framesPerSecond,
                                                    std::string* whyNot);
    ~SurfacePresenter();
    SurfacePresenter(const SurfacePresenter&) = delete;
    SurfacePresenter& operator=(const SurfacePresenter&) = delete;

    // Paints `list` letterboxed into the window on the painting thread while the caller waits
    // (blocked, not spinning), then shows it. Call on the thread that made the window: SDL wants
    // its video calls there. The list and its pictures are only read, and not after this returns.
    void present(const DrawList& list);

    // The first frame, painted ahead: the first present() takes its renderer, so at the size it
    // was painted for a list unchanged since only needs showing.
    void usePaintedAhead(std::shared_ptr<FrameAhead> frame);

    // The window changed size, mode or was exposed: its surface may hold nothing of the last frame,
    // so the next frame paints all of it. Call on the window's thread.
    void windowChanged();

    // When the last present's picture went to the window, before its wait for the display's pace.
    std::chrono::steady_clock::time_point shownAt() const;

    // The same, reading the window's pixels back before they are shown. For tests.
    ImagePtr presentAndReadBack(const DrawList& list);

private:
    struct State;
    explicit SurfacePresenter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// True where no GPU can be reached at all (Linux with no DRM or NVIDIA device node), so any
// GL renderer would rasterize on the CPU and need not be made to find that out.
bool noGpuDevice();

// Whether `renderer` rasterizes on the CPU: SDL's own software renderer, or OpenGL on Mesa's
// llvmpipe, softpipe or swrast. `what` gets the renderer's name and, for OpenGL, GL_RENDERER.
bool rasterizesInSoftware(SDL_Renderer* renderer, std::string* what);

}  // namespace tf::sdl
