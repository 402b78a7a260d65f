// The desktop window: SDL video, renderer, input and audio behind tf::Backend.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/sdl/audio_device.h"
#include "backends/sdl/letterbox.h"
#include "backends/sdl/pointer_tracker.h"
#include "backends/sdl/quad_painter.h"
#include "backends/sdl/sdl_backend.h"
#include "backends/sdl/surface_presenter.h"
#include "backends/sdl/x11_frame.h"
#include "platform/core/log.h"
#include "platform/ui/screen.h"

namespace tf::sdl {
namespace {

std::vector<WindowPlace> usableAreas() {
    std::vector<WindowPlace> out;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

class WindowBackend final : public Window {
public:
    // Paints with `renderer`, or with `surface` when there is no renderer.
    WindowBackend(SDL_Window* window, SDL_Renderer* renderer, std::unique_ptr<SurfacePresenter> surface,
                  std::unique_ptr<AudioDevice> audio)
        : window_(window),
          renderer_(renderer),
          painter_(renderer ? std::make_unique<QuadPainter>(renderer) : nullptr),
          surface_(std::move(surface)),
          text_(makeTextRasterizer()),
          audio_(std::move(audio)),
          start_(SDL_GetPerformanceCounter()) {
        SDL_StartTextInput();
        notePlace();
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
        settlePlacement();
        return !closed_;
    }

    void present(const DrawList& list) override {
        if (surface_) {
            surface_->present(list);
            const std::chrono::duration<double> since =
                std::chrono::steady_clock::now() - surface_->shownAt();
            shownAt_ = seconds() - since.count();
            return;
        }
        paint(list);
        SDL_RenderPresent(renderer_);
        // With vsync the present returns once its picture is swapped in.
        shownAt_ = seconds();
    }
    double lastShownAt() const override { return shownAt_; }

    void startAudio(AudioSink& sink) override { audio_->start(sink); }
    void stopAudio() override { audio_->stop(); }
    bool waitForAudio(double seconds) override { return audio_->waitUntilOpen(seconds); }

    double seconds() const override {
        return double(SDL_GetPerformanceCounter() - start_) / double(SDL_GetPerformanceFrequency());
    }

    TextRasterizer& text() override { return *text_; }
    const char* painting() const { return surface_ ? "software" : "gpu"; }

    void setFullscreen(bool on) override {
        if (on == fullscreen()) return;
        if (on) notePlace();
        if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            Log::error(std::string("window: fullscreen could not be ") + (on ? "entered: " : "left: ") +
                       SDL_GetError());
        if (surface_) surface_->windowChanged();
        updateLetterbox();
    }

    bool fullscreen() const override {
        return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    }

    WindowPlace place() const override {
        notePlace();
        return place_;
    }

    void moveTo(const WindowPlace& wanted) override {
        const WindowFrame f = frame();
        const WindowPlace p = keepOnDisplays(wanted, displays(), f);
        SDL_SetWindowSize(window_, p.w, p.h);
        placeInside(p.x, p.y, f);
        place_ = p;
        asked_ = p;
        fitted_ = false;
        updateLetterbox();
    }

    std::vector<WindowPlace> displays() const override { return usableAreas(); }

    void show() override {
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
        // The window manager frames the window as it comes up, and the frame is known only then:
        // the placing is finished as soon as it is (settlePlacement), within a few seconds.
        settling_ = true;
        settleUntil_ = frameMayCome(window_) ? seconds() + kSettleSeconds : 0;
        SDL_PumpEvents();
        settlePlacement();
    }

    void usePaintedAhead(std::shared_ptr<FrameAhead> frame) override {
        if (surface_) surface_->usePaintedAhead(std::move(frame));
    }

    void fitToDisplay(bool on) { fitted_ = on; }

    WindowFrame frame() const override {
        WindowFrame f;
        if (SDL_GetWindowBordersSize(window_, &f.top, &f.left, &f.bottom, &f.right) == 0 &&
            f.top + f.left + f.bottom + f.right > 0)
            return f;
        return x11FrameExtents(window_).value_or(WindowFrame{});
    }

    bool closeQuickly(double seconds) override {
        SDL_HideWindow(window_);
        SDL_PumpEvents();  // hands the hiding to the display now
        return audio_->closeWithin(seconds);
    }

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
    // Long enough for a window manager on a busy machine; without one the window stays as it is.
    static constexpr double kSettleSeconds = 10;

    // Puts the window's inside at (x, y). A window manager puts its frame's corner where the window
    // asks to be; SDL allows for that by the frame it knows, and where it knows none yet (the
    // manager framed the window after SDL looked), the move allows for `frame` itself.
    void placeInside(int x, int y, const WindowFrame& frame) {
        WindowFrame known;
        const bool sdlKnows =
            SDL_GetWindowBordersSize(window_, &known.top, &known.left, &known.bottom, &known.right) == 0 &&
            known.top + known.left + known.bottom + known.right > 0;
        if (sdlKnows)
            SDL_SetWindowPosition(window_, x, y);
        else
            SDL_SetWindowPosition(window_, x - frame.left, y - frame.top);
    }

    // Once the shown window has its frame: the first window is fitted to the usable area with the
    // frame inside it, a remembered one is put back where it was left (its inside, not its
    // frame, there) and kept on the screen title bar and all. Without a frame by the deadline
    // (no window manager) the window stays as it is.
    void settlePlacement() {
        if (!settling_) return;
        const WindowFrame f = frame();
        const bool framed = f.top + f.left + f.bottom + f.right > 0;
        if (!framed && seconds() <= settleUntil_) return;
        settling_ = false;
        const std::vector<WindowPlace> areas = displays();
        const int index = std::max(0, SDL_GetWindowDisplayIndex(window_));
        std::optional<WindowPlace> target;
        if (framed && fitted_ && index < int(areas.size())) {
            const WindowPlace& a = areas[std::size_t(index)];
            target =
                firstWindowPlace({a.x + f.left, a.y + f.top, a.w - f.left - f.right, a.h - f.top - f.bottom});
        } else if (framed && asked_) {
            target = keepOnDisplays(*asked_, areas, f);
        }
        fitted_ = false;
        asked_.reset();
        if (target) {
            SDL_SetWindowSize(window_, target->w, target->h);
            placeInside(target->x, target->y, f);
            place_ = *target;
            updateLetterbox();
        } else {
            notePlace();
        }
        Log::info("window: placed at " + formatWindowPlace(place_) + " in a frame of " +
                  std::to_string(f.top) + " " + std::to_string(f.left) + " " + std::to_string(f.bottom) +
                  " " + std::to_string(f.right) + " (top left bottom right)");
    }

    void paint(const DrawList& list) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        painter_->paint(list, w, h, seconds());
    }

    // The plain window's place, kept while it is fullscreen, maximised or minimised, and while the
    // window manager frames it (it stands in passing where the frame first lands).
    void notePlace() const {
        if (settling_) return;
        const Uint32 f = SDL_GetWindowFlags(window_);
        if (f & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
        WindowPlace p;
        SDL_GetWindowPosition(window_, &p.x, &p.y);
        SDL_GetWindowSize(window_, &p.w, &p.h);
        if (p.w > 0 && p.h > 0) place_ = p;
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
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        letGoOfEverything(pointers, keys);
                        keys.focusLost = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        keys.focusGained = true;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        letGoOfEverything(pointers, keys);
                        keys.minimised = true;
                        minimised_ = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        // SDL also says "restored" when a maximised window goes back to its size.
                        if (minimised_) keys.restored = true;
                        minimised_ = false;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        if (surface_) surface_->windowChanged();
                        updateLetterbox();
                        notePlace();
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SHOWN:
                        if (surface_) surface_->windowChanged();
                        break;
                    case SDL_WINDOWEVENT_MOVED:
                        notePlace();
                        break;
                    default:
                        break;
                }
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
                keyEvent(e.key, true, keys);
                break;
            case SDL_KEYUP:
                keyEvent(e.key, false, keys);
                break;
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
                const float lines = flip * (e.wheel.preciseY != 0 ? e.wheel.preciseY : float(e.wheel.y));
                if (lines == 0) break;  // a sideways scroll: no list scrolls sideways
                const Vec2 at =
                    windowToCanvas(windowLetterbox(), {float(e.wheel.mouseX), float(e.wheel.mouseY)});
                keys.wheel.push_back({at, lines});
                break;
            }
            default:
                break;
        }
    }

    // Keys by SDL's names. A key that was already down when the window got focus sends only its
    // release, which nobody asked for; releases come only for keys seen going down.
    void keyEvent(const SDL_KeyboardEvent& k, bool down, KeyInput& keys) {
        const char* name = SDL_GetKeyName(k.keysym.sym);
        if (!name || !*name) return;
        auto held = std::find(heldKeys_.begin(), heldKeys_.end(), name);
        if (down) {
            if (held == heldKeys_.end()) heldKeys_.emplace_back(name);
            keys.keyEvents.push_back({name, true, k.repeat != 0});
        } else if (held != heldKeys_.end()) {
            heldKeys_.erase(held);
            keys.keyEvents.push_back({name, false, false});
        }
    }

    // Releases for what the player held when the window went away: they may never arrive, and a
    // held long tile would stay held.
    void letGoOfEverything(std::vector<PointerInput>& pointers, KeyInput& keys) {
        pointers_.releaseAll(pointers);
        for (const std::string& name : heldKeys_) keys.keyEvents.push_back({name, false, false});
        heldKeys_.clear();
    }

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    std::unique_ptr<QuadPainter> painter_;
    std::unique_ptr<SurfacePresenter> surface_;
    std::unique_ptr<TextRasterizer> text_;
    std::unique_ptr<AudioDevice> audio_;
    PointerTracker pointers_;
    Uint64 start_;
    double shownAt_ = 0;
    int windowWidth_ = 0, windowHeight_ = 0;
    std::vector<std::string> heldKeys_;
    mutable WindowPlace place_;
    bool fitted_ = false;               // opened at the size that fits the display, frame not counted yet
    std::optional<WindowPlace> asked_;  // the place asked for before the window was framed
    bool settling_ = false;
    double settleUntil_ = 0;
    bool minimised_ = false;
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

std::unique_ptr<Window> createWindowBackend(const SdlOptions& options, std::string* whyNot) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
        if (whyNot) *whyNot = why + ": " + SDL_GetError();
        return nullptr;
    };
    // A window opened at the size that fits the display counts its frame once it is shown.
    auto opened = [&](std::unique_ptr<WindowBackend> made) -> std::unique_ptr<Window> {
        made->fitToDisplay(options.width <= 0 || options.height <= 0);
        return made;
    };
    // Touch and mouse are told apart by the pointer tracker; SDL's copies would double each tap.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The audio device opens on a thread of its own while the window opens and shows its first
    // frame; with no display named there is likely no window to open, and nothing to play for.
    std::unique_ptr<AudioDevice> audio;
    auto withAudio = [&] {
        if (!audio) audio = std::make_unique<AudioDevice>(options.audioRate, options.audioBufferFrames);
        return std::move(audio);
    };
    if (displayNamed()) audio = std::make_unique<AudioDevice>(options.audioRate, options.audioBufferFrames);
    // SDL falls back to drivers that show nothing when there is no display; a player would see a
    // game that runs with no window. Only a driver asked for by name is taken as meant. A busy
    // display server now and then refuses a connection (under Xvfb with every core busy, about
    // one start in 150), so a display that is named is asked again before giving up on it.
    // With no display named at all, SDL's drivers would be asked in turn for nothing, and
    // Wayland's client library prints its own error about XDG_RUNTIME_DIR on the way.
    if (!displayNamed()) {
        if (whyNot) *whyNot = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return nullptr;
    }
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    auto showsNothing = [&](const char* driver) {
        return driver && !asked &&
               (std::string(driver) == "offscreen" || std::string(driver) == "dummy" ||
                std::string(driver) == "evdev");
    };
    constexpr int kTries = 3;
    for (int tried = 1;; ++tried) {
        const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        const char* driver = started ? SDL_GetCurrentVideoDriver() : nullptr;
        if (started && !showsNothing(driver)) {
            if (tried > 1) Log::info("window: the display answered at try " + std::to_string(tried));
            break;
        }
        const std::string why = started ? std::string("SDL found only its '") + driver + "' video driver"
                                        : std::string("SDL video did not start: ") + SDL_GetError();
        if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (tried == kTries || !displayNamed()) {
            if (whyNot) *whyNot = why;
            return nullptr;
        }
        SDL_Delay(20);
    }
    WindowPlace at{int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), options.width, options.height};
    if (options.width <= 0 || options.height <= 0) {
        const std::vector<WindowPlace> areas = usableAreas();
        at = firstWindowPlace(areas.empty() ? WindowPlace{0, 0, 540, 960} : areas.front());
    }
    SDL_Window* window = SDL_CreateWindow(
        options.title.c_str(), at.x, at.y, at.w, at.h,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (options.hidden ? SDL_WINDOW_HIDDEN : 0));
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
        return opened(std::make_unique<WindowBackend>(window, renderer, nullptr, withAudio()));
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
            return opened(std::make_unique<WindowBackend>(window, fallback, nullptr, withAudio()));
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
    return opened(std::make_unique<WindowBackend>(window, nullptr, std::move(surface), withAudio()));
}

std::shared_ptr<FrameAhead> paintAhead(const DrawList& list, int width, int height) {
    // Painted in software only where the window surely paints in software too; anywhere else the
    // GPU paints the frame and this would be work thrown away.
    const WindowPainting painting = paintingAskedFor(WindowPainting::Automatic);
    const bool software =
        painting == WindowPainting::Software || (painting == WindowPainting::Automatic && noGpuDevice());
    if (!software || width <= 0 || height <= 0) return nullptr;
    return paintFrameAhead(list, width, height);
}

std::string keyName(const std::string& asked) {
    const SDL_Keycode key = SDL_GetKeyFromName(asked.c_str());
    if (key == SDLK_UNKNOWN) return {};
    return SDL_GetKeyName(key);
}

bool displayNamed() {
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = SDL_getenv(name); v && *v) return true;
    return false;
}

void pushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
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
