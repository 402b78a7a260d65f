// Opens a real window, so it runs only where there is a display (for example under Xvfb).
#include "backends/sdl/sdl_backend.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/letterbox.h"
#include "backends/sdl/surface_presenter.h"
#include "support/sdl_pushed_events.h"

namespace tf::sdl {
namespace {

// An environment variable set (or unset, for null) for one test, put back however it ends.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* was = std::getenv(name)) before_ = was;
        set(value);
    }
    ~ScopedEnvironment() { set(before_ ? before_->c_str() : nullptr); }
    void set(const char* value) {
        if (value)
            setenv(name_, value, 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> before_;
};

// A window as the game opens one. D-Bus and the GL driver keep allocations from the first window
// and the first frame that they never free; leak checking is for our code, not theirs.
std::unique_ptr<Window> openWindow(const SdlOptions& options, std::string* why) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler systemLibrariesLeak;
#endif
    return createWindowBackend(options, why);
}

class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        SdlOptions options;
        options.width = 800;  // landscape, so the canvas gets bars left and right
        options.height = 600;
        options.vsync = false;
        options.painting = painting();
        std::string why;
        {
            // The first frame's allocations in the GL driver are as lasting as the window's.
#if defined(__SANITIZE_ADDRESS__)
            __lsan::ScopedDisabler systemLibrariesLeak;
#endif
            backend = createWindowBackend(options, &why);
            if (backend) {
                Image pixel(1, 1);
                DrawList warmUp;
                warmUp.quads.push_back(solid(0, 0, 10, 10, Color::white()));
                warmUp.quads.back().image = &pixel;
                readBackForTest(*backend, warmUp);
            }
        }
        if (!backend) GTEST_SKIP() << "no window: " << why;
    }

    virtual WindowPainting painting() const { return WindowPainting::Automatic; }

    static DrawQuad solid(float x, float y, float w, float h, Color c) {
        DrawQuad q;
        q.dx = x, q.dy = y, q.dw = w, q.dh = h;
        q.tint = c;
        return q;
    }

    // Colour of the window pixel under a canvas point.
    static Color under(const Image& shot, Vec2 canvas) {
        const Vec2 w = canvasToWindow(Letterbox::fit(shot.width(), shot.height()), canvas);
        return Image::unpack(shot.at(int(w.x), int(w.y)));
    }

    static void expectColour(Color got, Color want, const char* what) {
        EXPECT_NEAR(got.r, want.r, 0.02f) << what;
        EXPECT_NEAR(got.g, want.g, 0.02f) << what;
        EXPECT_NEAR(got.b, want.b, 0.02f) << what;
    }

    std::unique_ptr<Backend> backend;
};

// What a player sees must not depend on how the window paints: SDL's renderer on a GPU, or the
// game's software renderer where SDL's would emulate one on the CPU.
class SdlWindowPainting : public SdlWindow, public ::testing::WithParamInterface<WindowPainting> {
protected:
    WindowPainting painting() const override { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(BothWays, SdlWindowPainting,
                         ::testing::Values(WindowPainting::Gpu, WindowPainting::Software),
                         [](const auto& info) {
                             return info.param == WindowPainting::Gpu ? "Gpu" : "Software";
                         });

TEST_P(SdlWindowPainting, PaintsQuadsInsideTheLetterbox) {
    EXPECT_STREQ(paintingOf(*backend), GetParam() == WindowPainting::Gpu ? "gpu" : "software");
    DrawList list;
    list.clearColor = {0, 0, 1, 1};
    list.quads.push_back(solid(100, 200, 40, 40, Color::red()));
    DrawQuad clipped = solid(300, 100, 200, 40, Color::green());
    clipped.clip = {300, 0, 50, kDesignHeight};  // only the first 50 pixels show
    list.quads.push_back(clipped);
    DrawQuad glow = solid(100, 600, 40, 40, {1, 0, 0, 1});
    glow.additive = true;  // red light on the blue background gives magenta
    list.quads.push_back(glow);
    DrawQuad turned = solid(400, 500, 100, 10, Color::white());
    turned.rotation = 45;  // counter-clockwise: the right end rises, about (450, 505)
    list.quads.push_back(turned);
    DrawQuad diamond = solid(300, 300, 100, 100, Color::white());
    diamond.rotation = 45;  // a diamond about (350, 350), cut by its clip at y = 350
    diamond.clip = {0, 0, kDesignWidth, 350};
    list.quads.push_back(diamond);
    // A white picture is tinted by the quad colour and spills nothing into the bars.
    auto white = std::make_shared<Image>(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) white->set(x, y, Image::pack(Color::white()));
    DrawQuad picture = solid(-100, 800, 200, 40, Color::yellow());
    picture.image = white.get();
    picture.sw = picture.sh = 4;
    list.quads.push_back(picture);

    const ImagePtr shot = readBackForTest(*backend, list);
    ASSERT_TRUE(shot);
    ASSERT_GT(shot->width(), shot->height());
    const Letterbox box = Letterbox::fit(shot->width(), shot->height());

    expectColour(under(*shot, {120, 220}), Color::red(), "red quad");
    expectColour(under(*shot, {90, 220}), Color::blue(), "left of the red quad");
    expectColour(under(*shot, {320, 120}), Color::green(), "inside the clip");
    expectColour(under(*shot, {400, 120}), Color::blue(), "outside the clip");
    expectColour(under(*shot, {120, 620}), {1, 0, 1, 1}, "additive");
    expectColour(under(*shot, {480, 475}), Color::white(), "rotated, up and right");
    expectColour(under(*shot, {420, 535}), Color::white(), "rotated, down and left");
    expectColour(under(*shot, {480, 535}), Color::blue(), "rotated, down and right");
    expectColour(under(*shot, {350, 300}), Color::white(), "rotated and clipped, kept half");
    expectColour(under(*shot, {350, 360}), Color::blue(), "rotated and clipped, cut half");
    expectColour(under(*shot, {310, 310}), Color::blue(), "corner beside the diamond");
    expectColour(under(*shot, {50, 820}), Color::yellow(), "tinted picture");
    const Color bar = Image::unpack(shot->at(int(box.x) / 2, int(canvasToWindow(box, {0, 820}).y)));
    expectColour(bar, Color::blue(), "bar beside the picture: the clear colour, with no background to show");

    // The pixel found for the red quad maps back onto it.
    const Vec2 back = windowToCanvas(box, canvasToWindow(box, {120, 220}));
    EXPECT_NEAR(back.x, 120, 1e-3f);
    EXPECT_NEAR(back.y, 220, 1e-3f);
}

TEST_P(SdlWindowPainting, TheBarsShowTheBackgroundEnlargedAndDimmed) {
    auto picture = std::make_shared<Image>(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) picture->set(x, y, Image::pack(Color{0.2f, 0.8f, 0.4f, 1}));
    DrawList list;
    list.clearColor = {0, 0, 0, 1};
    const Letterbox fitted = Letterbox::fit(800, 600);
    DrawQuad background = solid(0, 0, fitted.width, fitted.height, Color::white());
    background.image = picture.get();
    background.sw = background.sh = 4;
    list.backdrop.push_back(background);
    list.backdropKey = backdropKeyOf(list.clearColor, list.backdrop);
    list.quads.push_back(solid(100, 200, 40, 40, Color::red()));

    const ImagePtr shot = readBackForTest(*backend, list);
    ASSERT_TRUE(shot);
    const Letterbox box = Letterbox::fit(shot->width(), shot->height());
    ASSERT_GT(box.x, 4) << "a landscape window has bars";
    expectColour(under(*shot, {120, 220}), Color::red(), "the game");
    expectColour(under(*shot, {300, 700}), {0.2f, 0.8f, 0.4f, 1}, "the background in the game's area");
    for (int x : {2, int(box.x) - 3, shot->width() - 3})
        expectColour(Image::unpack(shot->at(x, shot->height() / 2)), {0.09f, 0.36f, 0.18f, 1}, "a bar");

    // Going fullscreen and back can hand out a new window surface at the old one's address and
    // size; the bars must be painted into it again, not taken for the ones already there. (Without
    // a window manager the GPU path's window keeps its size, and its read-back is of the renderer's
    // own target, so there this says nothing.)
    if (painting() != WindowPainting::Software) return;
    auto& window = dynamic_cast<Window&>(*backend);
    for (bool fullscreen : {true, false, true, false}) {
        SCOPED_TRACE(fullscreen ? "fullscreen" : "back in a window");
        window.setFullscreen(fullscreen);
        // The display server takes a moment to give the window its new size; a few frames, as
        // the game would show them, with its events between.
        ImagePtr again;
        for (int frame = 0; frame < 4; ++frame) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            std::vector<PointerInput> pointers;
            KeyInput keys;
            backend->pollEvents(pointers, keys);
            again = readBackForTest(*backend, list);
        }
        ASSERT_TRUE(again);
        const Letterbox fit = Letterbox::fit(again->width(), again->height());
        if (fit.x > 4) {  // bars left and right
            for (int x : {2, again->width() - 3})
                expectColour(Image::unpack(again->at(x, again->height() / 2)), {0.09f, 0.36f, 0.18f, 1},
                             "a bar");
        } else if (fit.y > 4) {  // a tall screen: bars above and below
            for (int y : {2, again->height() - 3})
                expectColour(Image::unpack(again->at(again->width() / 2, y)), {0.09f, 0.36f, 0.18f, 1},
                             "a bar");
        }
    }
}

TEST_P(SdlWindowPainting, PicturesAreUploadedAgainWhenTheyChange) {
    auto img = std::make_shared<Image>(2, 2);
    auto fill = [&](Color c) {
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) img->set(x, y, Image::pack(c));
        img->touch();
    };
    DrawList list;
    DrawQuad q = solid(0, 0, kDesignWidth, kDesignHeight, Color::white());
    q.image = img.get();
    q.sw = q.sh = 2;
    list.quads.push_back(q);
    fill(Color::red());
    expectColour(under(*readBackForTest(*backend, list), {270, 480}), Color::red(), "first upload");
    fill(Color::green());
    expectColour(under(*readBackForTest(*backend, list), {270, 480}), Color::green(), "after touch()");
}

// The way of painting is chosen when the window opens: by the option, else by TILEFALL_PAINTING,
// else by what SDL's renderer turns out to be.
TEST(SdlWindowChoice, TheOptionThenTheEnvironmentThenTheRendererChooseHowToPaint) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler systemLibrariesLeak;  // as in SdlWindow: the GL driver's, not ours
#endif
    ScopedEnvironment painting("TILEFALL_PAINTING", nullptr);
    // With no GPU device the answer is known; else SDL's renderer here has the last word.
    bool cpu = noGpuDevice();
    if (!cpu) {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_Window* probe = SDL_CreateWindow("probe", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
        SDL_Renderer* renderer = probe ? SDL_CreateRenderer(probe, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        // With no GPU renderer at all the window falls back to SDL's software one.
        cpu = !renderer || rasterizesInSoftware(renderer, nullptr);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (probe) SDL_DestroyWindow(probe);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    struct Case {
        const char* env;
        WindowPainting option;
        const char* want;
    };
    const Case cases[] = {
        {nullptr, WindowPainting::Automatic, cpu ? "software" : "gpu"},
        {"software", WindowPainting::Automatic, "software"},
        {"gpu", WindowPainting::Automatic, "gpu"},
        {"gpu", WindowPainting::Software, "software"},
        {"software", WindowPainting::Gpu, "gpu"},
    };
    for (const Case& c : cases) {
        painting.set(c.env);
        SdlOptions options;
        options.vsync = false;
        options.painting = c.option;
        std::string why;
        auto backend = createWindowBackend(options, &why);
        if (!backend) GTEST_SKIP() << "no window: " << why;
        EXPECT_STREQ(paintingOf(*backend), c.want)
            << "TILEFALL_PAINTING=" << (c.env ? c.env : "(unset)") << ", option " << int(c.option);
    }
}

// The first frame may be painted on another thread while the window opens, for the size the window
// is expected to have. What the window shows must be the frame it would have painted itself, at
// whatever size it really opened.
TEST(SdlWindowFirstFrame, PaintedAheadShowsWhatTheWindowWouldHavePaintedAtAnySize) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    // Painted ahead only where the window paints in software.
    ScopedEnvironment painting("TILEFALL_PAINTING", "software");
    auto picture = std::make_shared<Image>(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) picture->set(x, y, Image::pack(Color{x / 63.f, y / 63.f, 0.5f, 1}));
    DrawList list;
    list.clearColor = {0.1f, 0.1f, 0.2f, 1};
    DrawQuad background;
    background.dw = kDesignWidth, background.dh = kDesignHeight;
    background.image = picture.get();
    background.sw = background.sh = 64;
    list.quads.push_back(background);
    DrawQuad tile;
    tile.dx = 135, tile.dy = 300, tile.dw = 135, tile.dh = 240;
    tile.tint = {0, 0, 0, 0.8f};
    list.quads.push_back(tile);

    std::string noWindow;
    auto firstShown = [&](std::shared_ptr<FrameAhead> ahead) -> ImagePtr {
        SdlOptions options;
        options.width = 800, options.height = 600;
        options.vsync = false;
        options.painting = WindowPainting::Software;
        std::string why;
        std::unique_ptr<Window> window = openWindow(options, &why);
        if (!window) {
            noWindow = why;
            return nullptr;
        }
        window->usePaintedAhead(std::move(ahead));
        ImagePtr shown = readBackForTest(*window, list);
        EXPECT_TRUE(shown) << "nothing read back";
        return shown;
    };
    const ImagePtr painted = firstShown(nullptr);
    if (!noWindow.empty()) GTEST_SKIP() << "no window: " << noWindow;
    ASSERT_TRUE(painted);
    struct Case {
        const char* what;
        int width, height;
    };
    for (const Case& c : {Case{"the size the window opened at", painted->width(), painted->height()},
                          Case{"a size the window did not open at", 540, 960}}) {
        SCOPED_TRACE(c.what);
        auto ahead = paintAhead(list, c.width, c.height);
        ASSERT_TRUE(ahead);
        const ImagePtr shown = firstShown(std::move(ahead));
        if (!noWindow.empty()) GTEST_SKIP() << "no window: " << noWindow;
        ASSERT_TRUE(shown);
        ASSERT_EQ(shown->width(), painted->width());
        ASSERT_EQ(shown->height(), painted->height());
        int differing = 0;
        for (int y = 0; y < shown->height(); ++y)
            for (int x = 0; x < shown->width(); ++x) differing += shown->at(x, y) != painted->at(x, y);
        EXPECT_EQ(differing, 0);
    }
}

// A window surface has no vsync of its own; the game's fades count frames, so painting faster
// than the display would shorten them.
TEST(SdlWindowSurface, WithVsyncShowsNoMoreFramesThanTheDisplayDoes) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    SdlOptions options;
    options.painting = WindowPainting::Software;
    options.vsync = true;
    std::string why;
    std::unique_ptr<Backend> backend = openWindow(options, &why);
    if (!backend) GTEST_SKIP() << "no window: " << why;
    SDL_DisplayMode mode{};
    const int rate =
        SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    DrawList empty;
    backend->present(empty);  // the count starts from a frame on screen
    const double t0 = backend->seconds();
    constexpr int kFrames = 10;
    for (int i = 0; i < kFrames; ++i) backend->present(empty);
    EXPECT_GE(backend->seconds() - t0, 0.95 * kFrames / rate);
}

TEST_F(SdlWindow, AudioCallsTheMixerWithTheRequestedBufferUntilStopped) {
    struct CountingSink : AudioSink {
        std::atomic<int> calls{0}, wrongSize{0};
        void mix(float* out, int frames) override {
            if (frames != 256) ++wrongSize;
            for (int i = 0; i < frames * 2; ++i) out[i] = 0;
            ++calls;
        }
    } sink;
    backend->startAudio(sink);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sink.calls < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    backend->stopAudio();
    const int afterStop = sink.calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(afterStop, 3);
    EXPECT_EQ(sink.calls, afterStop);
    EXPECT_EQ(sink.wrongSize, 0);
}

// The device opens on a thread of its own while the window shows its first frames: a sink given
// meanwhile plays once it is open, and a window that goes first leaves nothing playing behind it.
TEST(SdlWindowAudio, ASinkGivenWhileTheDeviceOpensPlaysOnlyUntilStoppedOrClosed) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    struct CountingSink : AudioSink {
        std::atomic<int> calls{0};
        void mix(float* out, int frames) override {
            for (int i = 0; i < frames * 2; ++i) out[i] = 0;
            ++calls;
        }
    };
    SdlOptions options;
    options.vsync = false;
    enum class Leaving { StoppedAtOnce, ClosedAtOnce, ClosedWhilePlaying };
    for (Leaving leaving : {Leaving::StoppedAtOnce, Leaving::ClosedAtOnce, Leaving::ClosedWhilePlaying}) {
        SCOPED_TRACE(int(leaving));
        CountingSink sink;
        std::string why;
        std::unique_ptr<Window> window = openWindow(options, &why);
        if (!window) GTEST_SKIP() << "no window: " << why;
        window->startAudio(sink);
        // Where the device opened before the sink was taken back, it may have played a block or two.
        bool stoppedWhileOpening = false;
        if (leaving == Leaving::StoppedAtOnce) {
            window->stopAudio();
            stoppedWhileOpening = !window->waitForAudio(0);
            EXPECT_TRUE(window->waitForAudio(10.0));
        }
        if (leaving == Leaving::ClosedAtOnce) {
            EXPECT_TRUE(window->closeQuickly(10.0));
        }
        if (leaving == Leaving::ClosedWhilePlaying) {
            EXPECT_TRUE(window->waitForAudio(10.0));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (sink.calls < 3 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_GE(sink.calls, 3);
            EXPECT_TRUE(window->closeQuickly(10.0));
        }
        const int afterLeaving = sink.calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(sink.calls, afterLeaving);
        if (stoppedWhileOpening) {
            EXPECT_EQ(afterLeaving, 0) << "the device opened after the sink was taken back, and played it";
        }
        window.reset();
    }
}

TEST_F(SdlWindow, ClockRunsAndAnIdleWindowStaysOpen) {
    const double t0 = backend->seconds();
    std::vector<PointerInput> pointers;
    KeyInput keys;
    EXPECT_TRUE(backend->pollEvents(pointers, keys));
    EXPECT_TRUE(pointers.empty());
    EXPECT_TRUE(keys.text.empty());
    EXPECT_FALSE(keys.backspace || keys.enter);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GT(backend->seconds() - t0, 0.015);
}

// Text arrives as SDL's text-input events, which carry what an input method composed, in UTF-8.
TEST_F(SdlWindow, TextInputEventsBecomeTheTypedTextWholeCharactersAndAll) {
    auto text = [](const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        SDL_PushEvent(&e);
    };
    text("Zo");
    text("ë");
    text(" Çağrı");
    SDL_Event back{};
    back.type = SDL_KEYDOWN;
    back.key.keysym.sym = SDLK_BACKSPACE;
    SDL_PushEvent(&back);
    std::vector<PointerInput> pointers;
    KeyInput keys;
    EXPECT_TRUE(backend->pollEvents(pointers, keys));
    EXPECT_EQ(keys.text, "Zoë Çağrı");
    EXPECT_TRUE(keys.backspace);
    EXPECT_FALSE(keys.enter);
}

TEST_F(SdlWindow, DroppedFilesArriveAsPathsAndCtrlVTypesTheClipboardsFirstLine) {
    for (const char* path : {"/home/player/Music/waltz.mid", "/tmp/two words.mid"}) {
        SDL_Event e{};
        e.type = SDL_DROPFILE;
        e.drop.file = SDL_strdup(path);  // the backend frees it, as SDL asks
        SDL_PushEvent(&e);
    }
    std::vector<PointerInput> pointers;
    KeyInput keys;
    EXPECT_TRUE(backend->pollEvents(pointers, keys));
    EXPECT_EQ(keys.droppedFiles,
              (std::vector<std::string>{"/home/player/Music/waltz.mid", "/tmp/two words.mid"}));

    if (SDL_SetClipboardText("TF1-0MG7-C01F-SW\nsecond line") != 0 || !SDL_HasClipboardText())
        GTEST_SKIP() << "no clipboard here: " << SDL_GetError();
    SDL_Event paste{};
    paste.type = SDL_KEYDOWN;
    paste.key.keysym.sym = SDLK_v;
    paste.key.keysym.mod = KMOD_LCTRL;
    SDL_PushEvent(&paste);
    keys = {};
    EXPECT_TRUE(backend->pollEvents(pointers, keys));
    EXPECT_EQ(keys.text, "TF1-0MG7-C01F-SW");
}

// Keys, window events and the wheel as SDL reports them, put into SDL's own queue.
class SdlWindowEvents : public SdlWindow {
protected:
    void SetUp() override {
        SdlWindow::SetUp();
        onlyPushed.install();
    }
    test::OnlyPushedWindowEvents onlyPushed;
    static void key(SDL_Keycode sym, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        test::OnlyPushedWindowEvents::push(e);
    }
    static void window(SDL_WindowEventID what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = Uint8(what);
        test::OnlyPushedWindowEvents::push(e);
    }
    KeyInput poll() {
        std::vector<PointerInput> pointers;
        KeyInput keys;
        EXPECT_TRUE(backend->pollEvents(pointers, keys));
        return keys;
    }
    static std::vector<std::string> described(const KeyInput& k) {
        std::vector<std::string> out;
        for (const KeyEvent& e : k.keyEvents)
            out.push_back(std::string(e.down ? "down " : "up ") + e.name + (e.repeat ? " (repeat)" : ""));
        return out;
    }
};

TEST_F(SdlWindowEvents, KeysArriveByTheirSdlNamesInOrderWithTheirRepeats) {
    key(SDLK_d, true);
    key(SDLK_f, true);
    key(SDLK_d, true, true);
    key(SDLK_d, false);
    key(SDLK_F11, true);
    key(SDLK_LALT, true);
    key(SDLK_RETURN, true);
    key(SDLK_ESCAPE, true);
    key(SDLK_k, false);  // down before the window had the keyboard: nobody asked for its release
    const KeyInput keys = poll();
    EXPECT_EQ(described(keys),
              (std::vector<std::string>{"down D", "down F", "down D (repeat)", "up D", "down F11",
                                        "down Left Alt", "down Return", "down Escape"}));
    EXPECT_TRUE(keys.enter) << "Return still ends text entry";
}

TEST_F(SdlWindowEvents, LosingFocusOrMinimisingReleasesWhatIsHeldAndSaysSo) {
    key(SDLK_j, true);
    key(SDLK_k, true);
    key(SDLK_k, false);
    poll();
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    KeyInput keys = poll();
    EXPECT_TRUE(keys.focusLost);
    EXPECT_FALSE(keys.focusGained || keys.minimised || keys.restored);
    EXPECT_EQ(described(keys), (std::vector<std::string>{"up J"})) << "only the key still held";

    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    keys = poll();
    EXPECT_TRUE(keys.focusGained);
    EXPECT_FALSE(keys.focusLost);

    // Un-maximising also reads "restored" in SDL; only a window that was minimised comes back.
    window(SDL_WINDOWEVENT_RESTORED);
    EXPECT_FALSE(poll().restored);
    key(SDLK_f, true);
    window(SDL_WINDOWEVENT_MINIMIZED);
    keys = poll();
    EXPECT_TRUE(keys.minimised);
    EXPECT_EQ(described(keys), (std::vector<std::string>{"down F", "up F"}));
    window(SDL_WINDOWEVENT_RESTORED);
    keys = poll();
    EXPECT_TRUE(keys.restored);
    EXPECT_FALSE(keys.minimised);
}

TEST_F(SdlWindowEvents, TheWheelArrivesAtTheMouseInCanvasPixelsWithItsDirection) {
    const Letterbox box = Letterbox::fit(800, 600);  // the fixture's window
    struct Turn {
        Vec2 canvas;
        int y;
        float precise;
        bool flipped;
        float lines;
    } turns[] = {
        {{270, 480}, 1, 1, false, 1},          // one notch away from the player: up
        {{100, 900}, -2, -2, false, -2},       // two towards the player
        {{500, 40}, 1, 1, true, -1},           // "natural" scrolling reports the finger's way
        {{270, 300}, 0, 0.25f, false, 0.25f},  // a touchpad's fraction of a line
    };
    for (const Turn& t : turns) {
        const Vec2 at = canvasToWindow(box, t.canvas);
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = t.y;
        e.wheel.preciseY = t.precise;
        e.wheel.direction = t.flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        e.wheel.mouseX = int(std::lround(at.x));
        e.wheel.mouseY = int(std::lround(at.y));
        test::OnlyPushedWindowEvents::push(e);
    }
    SDL_Event sideways{};
    sideways.type = SDL_MOUSEWHEEL;
    sideways.wheel.x = 1;
    sideways.wheel.preciseX = 1;
    test::OnlyPushedWindowEvents::push(sideways);
    const KeyInput keys = poll();
    ASSERT_EQ(keys.wheel.size(), std::size(turns)) << "a sideways turn scrolls nothing";
    for (std::size_t i = 0; i < std::size(turns); ++i) {
        EXPECT_NEAR(keys.wheel[i].pos.x, turns[i].canvas.x, 1.5f / box.scale) << i;
        EXPECT_NEAR(keys.wheel[i].pos.y, turns[i].canvas.y, 1.5f / box.scale) << i;
        EXPECT_FLOAT_EQ(keys.wheel[i].lines, turns[i].lines) << i;
    }
}

}  // namespace
}  // namespace tf::sdl
