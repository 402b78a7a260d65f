#define SDL_MAIN_HANDLED
#include "backends/sdl/surface_presenter.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "backends/software/software_renderer.h"
#include "platform/core/log.h"
#include "platform/ui/pixel.h"
#include "platform/ui/screen.h"

namespace tf::sdl {
namespace {

// Where one frame goes: the window surface's memory as SDL handed it out on the window's thread.
struct Target {
    void* pixels = nullptr;
    int pitch = 0, width = 0, height = 0;
    Uint32 format = 0;
    // The surface may be a new one at the very address of the old (SDL frees and remakes it when
    // the window changes), so what it held can't be told from its address and size.
    bool fresh = false;
};

// One row of RGBA bytes into the surface's format. The window shows an opaque picture, so alpha
// is set whatever the frame holds (a compositor would otherwise see through it).
void convertRow(const std::uint32_t* __restrict from, void* to, int count, Uint32 format) {
    auto* __restrict out = static_cast<std::uint32_t*>(to);
    if constexpr (pixel::kLittle) {
        if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
            // 0xAABBGGRR to 0xAARRGGBB: red and blue change places.
            for (int i = 0; i < count; ++i) {
                const std::uint32_t p = from[i];
                out[i] = 0xFF000000u | (p & 0x0000FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
            }
            return;
        }
        if (format == SDL_PIXELFORMAT_BGR888 || format == SDL_PIXELFORMAT_ABGR8888) {
            for (int i = 0; i < count; ++i) out[i] = from[i] | 0xFF000000u;
            return;
        }
    }
    SDL_ConvertPixels(count, 1, SDL_PIXELFORMAT_RGBA32, from, count * 4, format, to, count * 4);
}

void copyInto(const Image& from, const Target& to, int x0, int y0) {
    const int x1 = std::min(to.width, x0 + from.width());
    const int y1 = std::min(to.height, y0 + from.height());
    if (x0 < 0 || y0 < 0 || x1 <= x0) return;
    auto* bytes = static_cast<std::uint8_t*>(to.pixels);
    for (int y = y0; y < y1; ++y)
        convertRow(from.pixels() + std::size_t(y - y0) * from.width(),
                   bytes + std::size_t(y) * to.pitch + std::size_t(x0) * 4, x1 - x0, to.format);
}

}  // namespace

struct SurfacePresenter::State {
    using Clock = std::chrono::steady_clock;
    SDL_Window* window = nullptr;
    bool warnedNoSurface = false;
    Clock::duration framePeriod{0};
    Clock::time_point frameStarted{};  // long ago: the first frame never waits
    Clock::time_point shownAt{};

    // The painting thread and what it is asked to do: one frame at a time, the caller waiting.
    std::thread thread;
    std::mutex mutex;
    std::condition_variable asked, finished;
    const DrawList* list = nullptr;
    Target target;
    bool busy = false, quit = false;
    // On the window's thread: the window changed since the last frame, or its surface did.
    bool windowChanged = true;
    SDL_Surface* lastSurface = nullptr;
    std::shared_ptr<FrameAhead> ahead;  // read by the painting thread's first frame, then dropped

    // Owned by the painting thread.
    std::unique_ptr<SoftwareRenderer> renderer, barPainter;
    struct Bars {
        void* pixels = nullptr;
        int width = 0, height = 0, pitch = 0;
        std::uint32_t clear = 0;
        QuadMark fill;  // the same picture, tint and place mean the same bars
    } bars;             // what the surface's bars hold now
    bool barsPainted = false;

    void paintLoop() {
        std::unique_lock lock(mutex);
        for (;;) {
            asked.wait(lock, [&] { return busy || quit; });
            if (quit) return;
            const DrawList* job = list;
            const Target to = target;
            lock.unlock();
            paint(*job, to);
            lock.lock();
            busy = false;
            finished.notify_one();
        }
    }

    // The game's area at the layout's scale, copied into the surface. The bars around it change
    // only with the background or the window, so they are painted only then: the surface keeps
    // its pixels from frame to frame.
    void paint(const DrawList& frame, const Target& to) {
        if (to.width <= 0 || to.height <= 0) return;
        const ScreenLayout layout = ScreenLayout::fit(to.width, to.height);
        if (layout.letterboxed()) paintBars(frame, layout, to);
        // At another size it still brings the pictures it prepared; the frame is painted again.
        if (ahead) {
            if (!renderer) renderer = ahead->painted.get();
            ahead.reset();
        }
        if (!renderer) renderer = std::make_unique<SoftwareRenderer>();
        renderer->setTarget(layout.viewWidth, layout.viewHeight, layout.scale());
        renderer->render(frame);
        copyInto(*renderer->target(), to, layout.viewX, layout.viewY);
    }

    // The scene's background enlarged over the whole window and dimmed, as the GPU path shows it.
    void paintBars(const DrawList& frame, const ScreenLayout& layout, const Target& to) {
        const Rect view{float(layout.viewX), float(layout.viewY), float(layout.viewWidth),
                        float(layout.viewHeight)};
        const BarFill fill = barFill(frame, view, to.width, to.height, layout.scale());
        const bool same = barsPainted && !to.fresh && bars.pixels == to.pixels && bars.width == to.width &&
                          bars.height == to.height && bars.pitch == to.pitch &&
                          bars.clear == Image::pack(frame.clearColor) &&
                          bars.fill.sameLook(QuadMark::of(fill.quad));
        if (same) return;
        bars = {
            to.pixels, to.width, to.height, to.pitch, Image::pack(frame.clearColor), QuadMark::of(fill.quad)};
        barsPainted = true;
        if (!barPainter) barPainter = std::make_unique<SoftwareRenderer>();
        barPainter->setTarget(to.width, to.height, 1);  // the bar's quad is in output pixels
        DrawList picture;
        picture.clearColor = frame.clearColor;
        if (fill.quad.image) picture.quads.push_back(fill.quad);
        barPainter->render(picture);
        copyInto(*barPainter->target(), to, 0, 0);
    }

    // Paints on the painting thread; false when the window has no surface now.
    bool paintFrame(const DrawList& frame, SDL_Surface** shown) {
        // A resized window hands out a new surface here.
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface || surface->format->BytesPerPixel != 4) {
            if (!warnedNoSurface)
                Log::error(std::string("render: the window has no surface to paint into: ") +
                           (surface ? "not 32 bits a pixel" : SDL_GetError()));
            warnedNoSurface = true;
            ahead.reset();  // its list may be gone by the next frame
            return false;
        }
        std::unique_lock lock(mutex);
        list = &frame;
        target = {surface->pixels, surface->pitch,          surface->w,
                  surface->h,      surface->format->format, windowChanged || surface != lastSurface};
        windowChanged = false;
        lastSurface = surface;
        busy = true;
        asked.notify_one();
        finished.wait(lock, [&] { return !busy; });
        list = nullptr;
        *shown = surface;
        return true;
    }

    void show() {
        // Fails only when the window changed size since the surface was taken; the next frame
        // takes the new one.
        SDL_UpdateWindowSurface(window);
        shownAt = Clock::now();
        // A shared-memory put has no vsync to wait for, and the game's fades count frames, so the
        // display's pace is kept here. The frame is shown at once and the wait comes after it:
        // input is read as soon as it would be with vsync, and no more frames are painted than
        // the display can show.
        if (framePeriod.count() <= 0) return;
        const Clock::time_point due = frameStarted + framePeriod, now = Clock::now();
        if (now < due) std::this_thread::sleep_until(due);
        // A frame that ran late starts the count again rather than hurrying the next ones.
        frameStarted = now < due ? due : now;
    }
};

std::unique_ptr<SurfacePresenter> SurfacePresenter::create(SDL_Window* window, int framesPerSecond,
                                                           std::string* whyNot) {
    // Otherwise SDL may put the window surface on a GL texture, the very cost this path avoids.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->format->BytesPerPixel != 4) {
        if (whyNot)
            *whyNot = std::string("no window surface to paint into: ") +
                      (surface ? "not 32 bits a pixel" : SDL_GetError());
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->window = window;
    if (framesPerSecond > 0) {
        state->framePeriod = std::chrono::duration_cast<State::Clock::duration>(
            std::chrono::duration<double>(1.0 / framesPerSecond));
    }
    state->thread = std::thread([s = state.get()] { s->paintLoop(); });
    pthread_setname_np(state->thread.native_handle(), "tf-paint");
    return std::unique_ptr<SurfacePresenter>(new SurfacePresenter(std::move(state)));
}

SurfacePresenter::SurfacePresenter(std::unique_ptr<State> state) : state_(std::move(state)) {}

SurfacePresenter::~SurfacePresenter() {
    {
        std::lock_guard lock(state_->mutex);
        state_->quit = true;
    }
    state_->asked.notify_one();
    state_->thread.join();
}

void SurfacePresenter::usePaintedAhead(std::shared_ptr<FrameAhead> frame) {
    std::lock_guard lock(state_->mutex);  // the painting thread is idle between frames
    state_->ahead = std::move(frame);
}

void SurfacePresenter::windowChanged() { state_->windowChanged = true; }

std::chrono::steady_clock::time_point SurfacePresenter::shownAt() const { return state_->shownAt; }

void SurfacePresenter::present(const DrawList& list) {
    SDL_Surface* surface = nullptr;
    if (state_->paintFrame(list, &surface)) state_->show();
}

ImagePtr SurfacePresenter::presentAndReadBack(const DrawList& list) {
    SDL_Surface* surface = nullptr;
    if (!state_->paintFrame(list, &surface)) return nullptr;
    auto image = std::make_shared<Image>(surface->w, surface->h);
    if (SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                          SDL_PIXELFORMAT_RGBA32, image->pixels(), surface->w * 4) != 0) {
        Log::error(std::string("render: could not read the window back: ") + SDL_GetError());
        image.reset();
    }
    state_->show();
    return image;
}

std::shared_ptr<FrameAhead> paintFrameAhead(const DrawList& list, int width, int height) {
    auto frame = std::make_shared<FrameAhead>();
    frame->painted = std::async(std::launch::async, [&list, width, height] {
        const ScreenLayout layout = ScreenLayout::fit(width, height);
        auto renderer = std::make_unique<SoftwareRenderer>();
        renderer->setTarget(layout.viewWidth, layout.viewHeight, layout.scale());
        renderer->render(list);
        return renderer;
    });
    return frame;
}

bool noGpuDevice() {
#if defined(__linux__)
    std::error_code error;
    return !std::filesystem::exists("/dev/dri", error) && !std::filesystem::exists("/dev/nvidiactl", error);
#else
    return false;
#endif
}

bool rasterizesInSoftware(SDL_Renderer* renderer, std::string* what) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    std::string name = info.name ? info.name : "";
    if (what) *what = name;
    if ((info.flags & SDL_RENDERER_SOFTWARE) || name == "software") return true;
    // SDL leaves the GL renderer's context current on this thread once the renderer is made.
    if (name.rfind("opengl", 0) != 0 || !SDL_GL_GetCurrentContext()) return false;
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* gl = getString ? getString(GL_RENDERER) : nullptr;
    if (!gl) return false;
    std::string glRenderer = reinterpret_cast<const char*>(gl);
    if (what) *what += " on " + glRenderer;
    std::transform(glRenderer.begin(), glRenderer.end(), glRenderer.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (glRenderer.find(cpu) != std::string::npos) return true;
    return false;
}

}  // namespace tf::sdl
