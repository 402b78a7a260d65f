// The desktop window: SDL video, renderer, input and audio behind tf::Backend.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>

#include "backends/sdl/audio_device.h"
#include "backends/sdl/letterbox.h"
#include "backends/sdl/pointer_tracker.h"
#include "backends/sdl/quad_painter.h"
#include "backends/sdl/sdl_backend.h"
#include "backends/sdl/surface_presenter.h"
#include "platform/log.h"
#include "platform/screen.h"

namespace tf::sdl {
namespace {

class WindowBackend final : public Backend {
public:
    // Paints with `renderer`, or with `surface` when there is no renderer.
    WindowBackend(SDL_Window* window, SDL_Renderer* renderer, std::unique_ptr<SurfacePresenter> surface,
                  const SdlOptions& options)
        : window_(window),
          renderer_(renderer),
          painter_(renderer ? std::make_unique<QuadPainter>(renderer) : nullptr),
          surface_(std::move(surface)),
          text_(makeTextRasterizer()),
          audio_(std::make_unique<AudioDevice>(options.audioRate, options.audioBufferFrames)),
          start_(SDL_GetPerformanceCounter()) {
        SDL_StartTextInput();
    }

    ~WindowBackend() override {
        audio_.reset();
        painter_.reset();
        surface_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Appends to what the caller already holds, so a caller that skips a frame can keep
    // collecting into the same lists.
    bool pollEvents(std::vector<PointerInput>& pointers, KeyInput& keys) override {
        updateLetterbox();
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e, pointers, keys);
        return !closed_;
    }

    void present(const DrawList& list) override {
        if (surface_) return surface_->present(list);
        paint(list);
        SDL_RenderPresent(renderer_);
    }

    void startAudio(AudioSink& sink) override { audio_->start(sink); }
    void stopAudio() override { audio_->stop(); }

    double seconds() const override {
        return double(SDL_GetPerformanceCounter() - start_) / double(SDL_GetPerformanceFrequency());
    }

    TextRasterizer& text() override { return *text_; }
    const char* painting() const { return surface_ ? "software" : "gpu"; }

    bool pushTouch(const PointerInput& touch) {
        if (windowWidth_ <= 0 || windowHeight_ <= 0) updateLetterbox();
        const Vec2 at = canvasToWindow(windowLetterbox(), touch.pos);
        SDL_Event e{};
        e.type = touch.phase == PointerInput::Phase::Down ? SDL_FINGERDOWN
                 : touch.phase == PointerInput::Phase::Up ? SDL_FINGERUP
                                                          : SDL_FINGERMOTION;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = touch.id;
        e.tfinger.x = at.x / float(std::max(1, windowWidth_));
        e.tfinger.y = at.y / float(std::max(1, windowHeight_));
        e.tfinger.pressure = 1;
        return SDL_PushEvent(&e) == 1;
    }

    ImagePtr paintAndReadBack(const DrawList& list) {
        if (surface_) return surface_->presentAndReadBack(list);
        paint(list);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        auto image = std::make_shared<Image>(w, h);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image->pixels(), w * 4) != 0) {
            Log::error(std::string("render: could not read the window back: ") + SDL_GetError());
            image.reset();
        }
        SDL_RenderPresent(renderer_);
        return image;
    }

private:
    void paint(const DrawList& list) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        painter_->paint(list, w, h, seconds());
    }

    // Input arrives in window coordinates, which differ from renderer pixels on high-DPI
    // screens; the letterbox has the same proportions in both. The game's screen is the
    // renderer's pixels: the engine tells the scene when their shape changes.
    void updateLetterbox() {
        SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
        int w = 0, h = 0;
        // Painted in software, the window surface has the window's size in pixels.
        if (renderer_) {
            outputKnown_ = SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0;
        } else {
            SDL_GetWindowSizeInPixels(window_, &w, &h);
            outputKnown_ = w > 0 && h > 0;
        }
        if (outputKnown_) Screen::resize(w, h);
        pointers_.setLetterbox(windowLetterbox());
    }
    Letterbox windowLetterbox() const {
        return outputKnown_ ? Letterbox::inWindow(Screen::layout(), windowWidth_, windowHeight_)
                            : Letterbox::fit(windowWidth_, windowHeight_);
    }

    void handle(const SDL_Event& e, std::vector<PointerInput>& pointers, KeyInput& keys) {
        switch (e.type) {
            case SDL_QUIT:
                closed_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    pointers_.releaseAll(pointers);
                    keys.focusLost = true;
                }
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) updateLetterbox();
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const Vec2 at{e.tfinger.x * windowWidth_, e.tfinger.y * windowHeight_};
                if (e.type == SDL_FINGERDOWN) pointers_.fingerDown(e.tfinger.fingerId, at, pointers);
                if (e.type == SDL_FINGERMOTION) pointers_.fingerMove(e.tfinger.fingerId, at, pointers);
                if (e.type == SDL_FINGERUP) pointers_.fingerUp(e.tfinger.fingerId, at, pointers);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    pointers_.mouseDown({float(e.button.x), float(e.button.y)}, pointers);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    pointers_.mouseMove({float(e.motion.x), float(e.motion.y)}, pointers);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    pointers_.mouseUp({float(e.button.x), float(e.button.y)}, pointers);
                break;
            case SDL_TEXTINPUT:
                keys.text += e.text.text;
                break;
            case SDL_DROPFILE:
                if (e.drop.file) {
                    keys.droppedFiles.emplace_back(e.drop.file);
                    SDL_free(e.drop.file);
                }
                break;
            case SDL_KEYDOWN:
                // Pasting is typing the clipboard's first line.
                if (e.key.keysym.sym == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) && SDL_HasClipboardText()) {
                    if (char* clip = SDL_GetClipboardText()) {
                        std::string line = clip;
                        SDL_free(clip);
                        keys.text += line.substr(0, line.find_first_of("\r\n"));
                    }
                }
                if (e.key.keysym.sym == SDLK_BACKSPACE) keys.backspace = true;
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) keys.enter = true;
                break;
            default:
                break;
        }
    }

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    std::unique_ptr<QuadPainter> painter_;
    std::unique_ptr<SurfacePresenter> surface_;
    std::unique_ptr<TextRasterizer> text_;
    std::unique_ptr<AudioDevice> audio_;
    PointerTracker pointers_;
    Uint64 start_;
    int windowWidth_ = 0, windowHeight_ = 0;
    bool outputKnown_ = false;  // the screen's layout comes from this renderer's pixels
    bool closed_ = false;
};

SDL_Renderer* createRenderer(SDL_Window* window, bool vsync) {
    const Uint32 sync = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    // Some displays (Xvfb, remote sessions) have no GPU driver; the software renderer still works.
    if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | sync)) return r;
    Log::info(std::string("render: no GPU renderer (") + SDL_GetError() + "), drawing in software");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | sync);
}

WindowPainting paintingAskedFor(WindowPainting option) {
    if (option != WindowPainting::Automatic) return option;
    const char* asked = SDL_getenv("TILEFALL_PAINTING");
    if (!asked || !*asked) return option;
    const std::string v = asked;
    if (v == "gpu") return WindowPainting::Gpu;
    if (v == "software") return WindowPainting::Software;
    Log::error("render: TILEFALL_PAINTING is '" + v + "', not 'gpu' or 'software'; choosing by the renderer");
    return option;
}

}  // namespace

std::unique_ptr<Backend> createWindowBackend(const SdlOptions& options, std::string* whyNot) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Backend> {
        if (whyNot) *whyNot = why + ": " + SDL_GetError();
        return nullptr;
    };
    // Touch and mouse are told apart by the pointer tracker; SDL's copies would double each tap.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video did not start");
    // SDL falls back to drivers that show nothing when there is no display; a player would see a
    // game that runs with no window. Only a driver asked for by name is taken as meant.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && !asked &&
        (std::string(driver) == "offscreen" || std::string(driver) == "dummy" ||
         std::string(driver) == "evdev")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (whyNot) *whyNot = std::string("SDL found only its '") + driver + "' video driver";
        return nullptr;
    }
    SDL_Window* window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                         options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        auto result = fail("no window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return result;
    }
    // A GPU emulated on the CPU is slower than the game's own software renderer, so that paints
    // instead; asking SDL for its renderer is how to find out what the GPU is.
    const WindowPainting painting = paintingAskedFor(options.painting);
    SDL_Renderer* renderer = nullptr;
    std::string rendererName;
    // Making a GL renderer only to close it again costs a good part of start-up.
    const bool cpuOnly = painting == WindowPainting::Automatic && noGpuDevice();
    if (cpuOnly) Log::info("render: no GPU device here; the game's own renderer paints");
    if (painting != WindowPainting::Software && !cpuOnly) {
        renderer = createRenderer(window, options.vsync);
        const bool cpu = renderer && rasterizesInSoftware(renderer, &rendererName);
        if (cpu && painting == WindowPainting::Automatic) {
            Log::info("render: SDL's " + rendererName + " renderer paints on the CPU; the game's own paints");
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
        } else if (!renderer && painting == WindowPainting::Gpu) {
            auto result = fail("no renderer");
            SDL_DestroyWindow(window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return result;
        }
    }
    if (renderer) {
        Log::info("render: " + rendererName + " renderer");
        return std::make_unique<WindowBackend>(window, renderer, nullptr, options);
    }
    // Paced to the display, as vsync paces the GPU path; 60 a second when the display won't say.
    int framesPerSecond = 0;
    if (options.vsync) {
        SDL_DisplayMode mode{};
        const bool known = SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0;
        framesPerSecond = known ? mode.refresh_rate : 60;
    }
    std::string why;
    auto surface = SurfacePresenter::create(window, framesPerSecond, &why);
    // Some video drivers have no window surface of their own; SDL's renderer still draws there.
    if (!surface && painting != WindowPainting::Software) {
        Log::info("render: " + why + "; SDL's renderer paints after all");
        if (SDL_Renderer* fallback = createRenderer(window, options.vsync))
            return std::make_unique<WindowBackend>(window, fallback, nullptr, options);
    }
    if (!surface) {
        if (whyNot) *whyNot = why;
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    const std::string pace =
        framesPerSecond ? std::to_string(framesPerSecond) + " frames a second" : "any rate";
    Log::info("render: the game's software renderer, shown through the window surface at " + pace);
    return std::make_unique<WindowBackend>(window, nullptr, std::move(surface), options);
}

bool displayNamed() {
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = SDL_getenv(name); v && *v) return true;
    return false;
}

const char* paintingOf(Backend& backend) {
    auto* window = dynamic_cast<WindowBackend*>(&backend);
    return window ? window->painting() : "";
}

bool pushTouch(Backend& backend, const PointerInput& touch) {
    auto* window = dynamic_cast<WindowBackend*>(&backend);
    return window && window->pushTouch(touch);
}

ImagePtr readBackForTest(Backend& backend, const DrawList& list) {
    auto* window = dynamic_cast<WindowBackend*>(&backend);
    return window ? window->paintAndReadBack(list) : nullptr;
}

}  // namespace tf::sdl
