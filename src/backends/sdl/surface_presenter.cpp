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

#include "art/pixel.h"
#include "backends/sdl/letterbox.h"
#include "backends/software/software_renderer.h"
#include "platform/log.h"

namespace tf::sdl {
namespace {

// Where one frame goes: the window surface's memory as SDL handed it out on the window's thread.
struct Target {
    void* pixels = nullptr;
    int pitch = 0, width = 0, height = 0;
    Uint32 format = 0;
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

// Paints `target` black outside `x0 <= x < x1, y0 <= y < y1`.
void paintBars(const Target& target, int x0, int y0, int x1, int y1) {
    if (x0 <= 0 && y0 <= 0 && x1 >= target.width && y1 >= target.height) return;
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(target.pixels, target.width, target.height, 32,
                                                           target.pitch, target.format);
    if (!view) return;
    const SDL_Rect bars[4] = {{0, 0, target.width, y0},
                              {0, y1, target.width, target.height - y1},
                              {0, y0, x0, y1 - y0},
                              {x1, y0, target.width - x1, y1 - y0}};
    SDL_FillRects(view, bars, 4, SDL_MapRGBA(view->format, 0, 0, 0, 255));
    SDL_FreeSurface(view);
}

}  // namespace

struct SurfacePresenter::State {
    using Clock = std::chrono::steady_clock;
    SDL_Window* window = nullptr;
    bool warnedNoSurface = false;
    Clock::duration framePeriod{0};
    Clock::time_point frameStarted{};  // long ago: the first frame never waits

    // The painting thread and what it is asked to do: one frame at a time, the caller waiting.
    std::thread thread;
    std::mutex mutex;
    std::condition_variable asked, finished;
    const DrawList* list = nullptr;
    Target target;
    bool busy = false, quit = false;

    // Owned by the painting thread.
    std::unique_ptr<SoftwareRenderer> renderer;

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

    // The canvas at the letterbox's scale, then copied into the surface with black bars round it.
    void paint(const DrawList& frame, const Target& to) {
        const Letterbox box = Letterbox::fit(to.width, to.height);
        if (box.scale <= 0) return;
        if (!renderer || renderer->scale() != box.scale)
            renderer = std::make_unique<SoftwareRenderer>(box.scale);
        renderer->render(frame);
        const Image& canvas = *renderer->target();
        const int x0 = std::clamp(int(std::lround(box.x)), 0, to.width);
        const int y0 = std::clamp(int(std::lround(box.y)), 0, to.height);
        const int x1 = std::min(to.width, x0 + canvas.width());
        const int y1 = std::min(to.height, y0 + canvas.height());
        auto* bytes = static_cast<std::uint8_t*>(to.pixels);
        for (int y = y0; y < y1; ++y)
            convertRow(canvas.pixels() + std::size_t(y - y0) * canvas.width(),
                       bytes + std::size_t(y) * to.pitch + std::size_t(x0) * 4, x1 - x0, to.format);
        paintBars(to, x0, y0, x1, y1);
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
            return false;
        }
        std::unique_lock lock(mutex);
        list = &frame;
        target = {surface->pixels, surface->pitch, surface->w, surface->h, surface->format->format};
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
