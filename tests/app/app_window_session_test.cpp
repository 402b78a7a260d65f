// The game's desktop window, with real SDL events under a display (Xvfb): the first window fits the
// screen at 9:16, later ones open where the player left them (on a display of today); F11 and
// Alt+Enter toggle desktop fullscreen, the game's own wish is followed, and the choice is kept;
// closing is quick and leaves everything in the store file.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/window_session.h"
#include "backends/sdl/window_place.h"
#include "platform/store/prefs.h"
#include "progress/keys.h"
#include "support/sdl_pushed_events.h"

namespace tf::app {
namespace {

namespace fs = std::filesystem;
using sdl::WindowPlace;

class GameWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        fs::create_directories(folder);
    }
    void TearDown() override {
        session.reset();
        fs::remove_all(folder);
    }

    // A window as the game opens it, on the store in `folder`, after `before` wrote into it what
    // an earlier session left.
    void open(const std::function<void(Prefs&)>& before = {}) {
        session.reset();
        auto store = Prefs::open(folder / "prefs.sqlite");
        if (before) before(*store);
        auto engine = std::make_unique<Engine>(EngineOptions{1, true}, std::move(store), nullptr);
        sdl::SdlOptions options;
        options.width = options.height = 0;
        options.hidden = true;
        options.vsync = false;
        std::string why;
        std::unique_ptr<sdl::Window> window;
        // A loaded display server now and then refuses a connection for a moment.
        for (int attempt = 0; attempt < 3 && !window; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
                // D-Bus and the GL driver keep allocations of the first window that they never free.
#if defined(__SANITIZE_ADDRESS__)
            __lsan::ScopedDisabler systemLibrariesLeak;
#endif
            window = sdl::createWindowBackend(options, &why);
        }
        if (!window) GTEST_SKIP() << "no window: " << why;
        onlyPushed.install();
        session = std::make_unique<WindowSession>(std::move(window), std::move(engine));
        // The GL driver's first frame in a window keeps allocations of its own, as above.
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler systemLibrariesLeak;
#endif
        session->placeAndShow();
    }
    // Runs until the engine has run one more frame.
    void frame() {
        const long long before = session->engine().frameCount();
        while (session->engine().frameCount() == before) ASSERT_TRUE(session->frame());
    }
    static void key(SDL_Keycode sym, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        test::OnlyPushedWindowEvents::push(e);
    }
    bool fullscreen() { return session->window().fullscreen(); }
    int storedFullscreen() { return session->engine().prefs().getInt(keys::settings::fullscreen); }

    test::OnlyPushedWindowEvents onlyPushed;
    fs::path folder = fs::temp_directory_path() / ("tilefall-window-" + std::to_string(getpid()));
    std::unique_ptr<WindowSession> session;
};

TEST_F(GameWindow, TheFirstWindowIsTheLargest916WindowOnTheDisplayAndLaterOnesOpenWhereTheyWereLeft) {
    ASSERT_NO_FATAL_FAILURE(open());
    if (!session) return;
    const std::vector<WindowPlace> displays = session->window().displays();
    ASSERT_FALSE(displays.empty());
    const WindowPlace first = session->window().place();
    EXPECT_EQ(first, sdl::firstWindowPlace(displays[0]));
    EXPECT_LE(first.h, displays[0].h) << "never taller than the usable area";
    EXPECT_NEAR(double(first.w) / first.h, 9.0 / 16, 0.01);

    // The player moves and sizes it; the next session opens it there.
    session->window().moveTo({30, 40, 360, 640});
    frame();
    session->close();
    EXPECT_EQ(sdl::parseWindowPlace(Prefs::open(folder / "prefs.sqlite")->getString(keys::settings::window)),
              (WindowPlace{30, 40, 360, 640}));
    ASSERT_NO_FATAL_FAILURE(open());
    if (!session) return;
    EXPECT_EQ(session->window().place(), (WindowPlace{30, 40, 360, 640}));

    // Left on a display that is gone, or bigger than any: brought onto one that exists.
    const WindowPlace& d = displays[0];
    struct Case {
        const char* stored;
        WindowPlace expected;
    } cases[] = {
        {"5000 5000 360 640", {d.x + d.w - 360, d.y + d.h - 640, 360, 640}},
        {"-900 10 20000 30000", {d.x, d.y, d.w, d.h}},
    };
    for (const Case& c : cases) {
        open([&](Prefs& p) { p.setString(keys::settings::window, c.stored); });
        if (!session) return;
        EXPECT_EQ(session->window().place(), c.expected) << c.stored;
    }
}

TEST_F(GameWindow, F11AndAltEnterToggleDesktopFullscreenTheGamesWishIsFollowedAndTheChoiceIsKept) {
    ASSERT_NO_FATAL_FAILURE(open());
    if (!session) return;
    ASSERT_FALSE(fullscreen());
    const WindowPlace windowed = session->window().place();

    key(SDLK_F11, true);
    frame();
    ASSERT_TRUE(fullscreen());
    EXPECT_EQ(storedFullscreen(), 1);
    key(SDLK_F11, false);
    key(SDLK_F11, true, true);  // held: the system's repeats change nothing
    frame();
    EXPECT_TRUE(fullscreen());

    key(SDLK_RETURN, true);  // Return alone is Return
    frame();
    EXPECT_TRUE(fullscreen());
    key(SDLK_LALT, true);
    key(SDLK_RETURN, true);
    frame();
    EXPECT_FALSE(fullscreen());
    EXPECT_EQ(storedFullscreen(), 0);
    EXPECT_EQ(session->window().place(), windowed) << "back in the window where it was";
    key(SDLK_RETURN, false);
    key(SDLK_LALT, false);

    // The settings panel asks through the engine; the window follows between frames.
    session->engine().requestFullscreen(true);
    frame();
    EXPECT_TRUE(fullscreen());
    session->close();

    ASSERT_NO_FATAL_FAILURE(open());
    if (!session) return;
    EXPECT_TRUE(fullscreen()) << "the next session starts as this one was left";
    EXPECT_TRUE(session->engine().fullscreenWanted());
    session->close();
    EXPECT_EQ(sdl::parseWindowPlace(Prefs::open(folder / "prefs.sqlite")->getString(keys::settings::window)),
              windowed)
        << "a fullscreen goodbye keeps the window's own place";
}

TEST_F(GameWindow, ClosingWaitsForNothingAndLeavesTheProgressInTheFile) {
    ASSERT_NO_FATAL_FAILURE(open());
    if (!session) return;
    for (int i = 0; i < 10; ++i) frame();
    session->engine().prefs().setInt(keys::EnYuksekSkor, 1234);  // the last hit before the close
    const WindowPlace place = session->window().place();

    const auto closedAt = std::chrono::steady_clock::now();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    while (session->frame()) {
    }
    EXPECT_TRUE(session->close()) << "the sound device closed in time";
    // The close waits for nothing slow (no answer, no timer): on a quiet machine it takes a few tens
    // of milliseconds (`tilefall --bench quit` measures it against its 300 ms goal). A busy machine
    // can stretch that many times over, so the test holds it to a bound only a real wait breaks.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - closedAt).count();
    EXPECT_LT(seconds, 3.0);

    auto store = Prefs::open(folder / "prefs.sqlite");
    EXPECT_EQ(store->getInt(keys::EnYuksekSkor), 1234);
    EXPECT_EQ(sdl::parseWindowPlace(store->getString(keys::settings::window)), place);
}

// The game may ask to quit (the main menu's quit, Application::quit): the loop ends as for the
// close button.
TEST_F(GameWindow, TheGamesOwnQuitEndsTheLoop) {
    ASSERT_NO_FATAL_FAILURE(open());
    if (!session) return;
    frame();
    session->engine().requestQuit();
    EXPECT_FALSE(session->frame());
}

TEST(WindowPlace, FitsTheLargest916WindowAndKeepsRememberedPlacesOnADisplay) {
    struct Fit {
        WindowPlace usable, expected;
    } fits[] = {
        {{0, 0, 1920, 1040}, {667, 0, 585, 1040}},      // a landscape desktop less its panel: height rules
        {{0, 27, 1080, 1893}, {8, 27, 1064, 1893}},     // portrait, a top bar
        {{1920, 0, 540, 1200}, {1920, 120, 540, 960}},  // narrow: width rules, a second display
    };
    for (const Fit& f : fits) EXPECT_EQ(sdl::firstWindowPlace(f.usable), f.expected);

    const std::vector<WindowPlace> two{{0, 0, 1920, 1040}, {1920, 0, 1080, 1920}};
    struct Keep {
        WindowPlace stored, expected;
    } keeps[] = {
        {{100, 100, 540, 960}, {100, 80, 540, 960}},     // pushed up to fit under the first display's bottom
        {{2000, 100, 540, 960}, {2000, 100, 540, 960}},  // on the second display: kept
        {{1800, 100, 540, 960}, {1920, 100, 540, 960}},  // mostly on the second display: moved onto it
        {{-3000, -3000, 540, 960}, {0, 0, 540, 960}},    // on no display: onto the first
        {{10, 10, 100, 100}, {10, 10, 180, 320}},        // too small to play: grown
    };
    for (const Keep& k : keeps) EXPECT_EQ(sdl::keepOnDisplays(k.stored, two), k.expected);

    EXPECT_EQ(sdl::parseWindowPlace("-10 20 300 400"), (WindowPlace{-10, 20, 300, 400}));
    for (const char* bad : {"", "1 2 3", "1 2 3 4 5", "1 2 0 4", "a b c d"})
        EXPECT_FALSE(sdl::parseWindowPlace(bad)) << bad;
    EXPECT_EQ(sdl::formatWindowPlace({-10, 20, 300, 400}), "-10 20 300 400");
}

}  // namespace
}  // namespace tf::app
