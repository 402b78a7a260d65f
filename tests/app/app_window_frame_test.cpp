// The desktop window under a real window manager, which puts a frame with a title bar around it:
// a screen of its own (Xvfb, 1280 x 1024) that openbox manages, and the game started, closed from
// its title bar's close button and started again, as a player does. Where the window is, and its
// frame, are read from the display itself. The window opens fully on screen, title bar and all,
// and launch after launch it opens exactly where it was left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/window_place.h"
#include "platform/store/prefs.h"
#include "progress/keys.h"

// Last: Xlib's macros (None, Bool, True) would clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace tf::sdl {
void PrintTo(const WindowPlace& p, std::ostream* out) { *out << formatWindowPlace(p); }
}  // namespace tf::sdl

namespace tf::app {
namespace {

namespace fs = std::filesystem;
using sdl::WindowFrame;
using sdl::WindowPlace;

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
// Only against a hang: each wait below ends as soon as what it waits for is there, and this bound
// is far beyond what any of them takes on a machine loaded many times over.
constexpr auto kGiveUp = std::chrono::seconds(90);

bool onPath(const char* tool) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((fs::path(dir) / tool).c_str(), X_OK) == 0) return true;
    return false;
}

// Starts `args` in a process group of its own (so that stopping it stops what it started), with
// `env` set over this process's environment and its error output in `errors` (or nowhere).
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
            const fs::path& errors = {}) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // A variable in `env` takes the place of this process's own (the first of a name is the one read).
    std::vector<std::string> envStrings = env;
    for (char** e = environ; *e; ++e) {
        const std::string own = *e;
        bool replaced = false;
        for (const std::string& given : env)
            replaced = replaced || own.compare(0, given.find('=') + 1, given, 0, given.find('=') + 1) == 0;
        if (!replaced) envStrings.push_back(own);
    }
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.empty() ? "/dev/null" : errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

void stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(-pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = 0;
}

// Waits until `done` holds, checking often; false when it never did before the bound.
bool waitFor(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + kGiveUp;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A window property of 32-bit items, as Xlib hands them back (each in a long).
std::vector<long> property(Display* display, Window window, const char* name, Atom type) {
    const Atom atom = XInternAtom(display, name, False);
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(display, window, atom, 0, 64, False, type, &actualType, &format, &count, &left,
                           &data) == Success &&
        actualType == type && format == 32 && data) {
        const long* items = reinterpret_cast<const long*>(data);
        out.assign(items, items + count);
    }
    if (data) XFree(data);
    return out;
}

// The game's window as the display shows it: the inside's place and the manager's frame.
struct Seen {
    WindowPlace place;
    WindowFrame frame;
};

class FramedWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!onPath("Xvfb") || !onPath("openbox"))
            GTEST_SKIP() << "needs Xvfb and openbox (scripts/setup-packages.sh --tests)";
        // A display of this test's own: the display number Xvfb picks is written to a pipe.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb_ =
            spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-noreset", "-nolisten", "tcp", "-screen",
                   "0", std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24"});
        close(fds[1]);
        ASSERT_GT(xvfb_, 0);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        displayName_ = ":" + number;
        display_ = XOpenDisplay(displayName_.c_str());
        ASSERT_NE(display_, nullptr);
        // openbox's own start-up script would end while openbox reads from the display, and the
        // signal of its end can take openbox down: a start-up command that waits instead.
        wm_ = spawn({"openbox", "--sm-disable", "--startup", "sleep 1000"}, {"DISPLAY=" + displayName_});
        ASSERT_GT(wm_, 0);
        // openbox claims the display before it is ready to manage windows, and a window mapped
        // in between may never be shown: the game starts once a window of the test's own has been
        // framed, as it would on any desktop that is up.
        const Window root = DefaultRootWindow(display_);
        const Window probe = XCreateSimpleWindow(display_, root, 0, 0, 100, 100, 0, 0, 0);
        XMapWindow(display_, probe);
        XFlush(display_);
        ASSERT_TRUE(waitFor([&] {
            XWindowAttributes a{};
            return property(display_, probe, "_NET_FRAME_EXTENTS", XA_CARDINAL).size() == 4 &&
                   XGetWindowAttributes(display_, probe, &a) && a.map_state == IsViewable;
        })) << "openbox never framed a window";
        XDestroyWindow(display_, probe);
        XFlush(display_);
        ASSERT_TRUE(waitFor([&] { return property(display_, root, "_NET_CLIENT_LIST", XA_WINDOW).empty(); }));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        if (game_ > 0) {
            kill(-game_, SIGKILL);
            waitpid(game_, nullptr, 0);
        }
        if (display_) XCloseDisplay(display_);
        stop(wm_);
        stop(xvfb_);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // What an earlier session of the game left as the window's place.
    void leave(const std::string& place) {
        auto prefs = Prefs::open(folder_ / "prefs.sqlite");
        prefs->setString(keys::settings::window, place);
        prefs->checkpoint();
    }
    std::string stored() { return Prefs::open(folder_ / "prefs.sqlite")->getString(keys::settings::window); }

    // Starts the game on the test's store and display and waits until it has placed its window
    // in the frame and the display shows it there.
    void launch() {
        std::vector<std::string> args{TILEFALL_BINARY, "--data-dir", folder_.string()};
        if (const char* cache = std::getenv("TILEFALL_TEST_CACHE"))
            args.insert(args.end(), {"--cache-dir", cache});
        const fs::path log = folder_ / "game.log";
        // In a sanitizer build the window's system libraries (X11, the GL driver) keep memory they
        // never free, and the leak check would fail the game's exit; the in-process tests check ours.
        game_ = spawn(args,
                      {"DISPLAY=" + displayName_, "TILEFALL_LOG=info", "SDL_AUDIODRIVER=dummy",
                       "ASAN_OPTIONS=detect_leaks=0"},
                      log);
        ASSERT_GT(game_, 0);
        std::optional<WindowPlace> placed;
        ASSERT_TRUE(waitFor([&] {
            placed = placedInLog(log);
            return placed || exited();
        })) << "the game never placed its window";
        ASSERT_TRUE(placed) << "the game ended before it placed its window";
        // The manager moves the window when it gets to it.
        ASSERT_TRUE(waitFor([&] {
            seen_ = seen();
            return seen_ && seen_->place == *placed;
        })) << "the window never stood where the game placed it, "
            << sdl::formatWindowPlace(*placed);
    }
    // Closes the game with its title bar's close button (the manager asks the window to close) and
    // waits for it to end.
    void quit() {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = client_;
        e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, client_, False, NoEventMask, &e);
        XFlush(display_);
        int status = 0;
        ASSERT_TRUE(waitFor([&] { return exited(&status); }))
            << "the game did not end when its window was closed";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    bool exited(int* status = nullptr) {
        int s = 0;
        if (game_ <= 0 || waitpid(game_, &s, WNOHANG) != game_) return game_ <= 0;
        game_ = 0;
        if (status) *status = s;
        return true;
    }

    static std::optional<WindowPlace> placedInLog(const fs::path& log) {
        std::ifstream in(log);
        const std::string marker = "window: placed at ";
        for (std::string line; std::getline(in, line);) {
            const auto at = line.find(marker);
            if (at == std::string::npos) continue;
            std::istringstream fields(line.substr(at + marker.size()));
            WindowPlace p;
            if (fields >> p.x >> p.y >> p.w >> p.h) return p;
        }
        return std::nullopt;
    }

    // The managed window, its inside's place on the screen and its frame.
    std::optional<Seen> seen() {
        const std::vector<long> clients =
            property(display_, DefaultRootWindow(display_), "_NET_CLIENT_LIST", XA_WINDOW);
        if (clients.size() != 1) return std::nullopt;
        client_ = Window(clients.front());
        const std::vector<long> extents = property(display_, client_, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        XWindowAttributes attributes{};
        Window child = 0;
        Seen s;
        if (extents.size() != 4 || !XGetWindowAttributes(display_, client_, &attributes) ||
            attributes.map_state != IsViewable ||
            !XTranslateCoordinates(display_, client_, DefaultRootWindow(display_), 0, 0, &s.place.x,
                                   &s.place.y, &child))
            return std::nullopt;
        s.place.w = attributes.width;
        s.place.h = attributes.height;
        s.frame = {int(extents[2]), int(extents[0]), int(extents[3]), int(extents[1])};
        return s;
    }

    pid_t xvfb_ = 0, wm_ = 0, game_ = 0;
    std::string displayName_;
    Display* display_ = nullptr;
    Window client_ = 0;
    std::optional<Seen> seen_;
    fs::path folder_ = fs::temp_directory_path() / ("tilefall-framed-" + std::to_string(getpid()));
};

void expectOnScreen(const Seen& s) {
    const WindowPlace& p = s.place;
    const WindowFrame& f = s.frame;
    EXPECT_GT(f.top, 0) << "openbox gives the window a title bar";
    EXPECT_GE(p.x - f.left, 0);
    EXPECT_GE(p.y - f.top, 0) << "the title bar is on the screen";
    EXPECT_LE(p.x + p.w + f.right, kScreenWidth);
    EXPECT_LE(p.y + p.h + f.bottom, kScreenHeight) << "the bottom of the window is on the screen";
}

struct Start {
    const char* name;
    const char* left;                  // what an earlier session stored; "" for a first run
    std::optional<WindowPlace> opens;  // where the window must open, where it is known up front
};

void PrintTo(const Start& s, std::ostream* out) { *out << s.name; }

class WindowStart : public FramedWindow, public ::testing::WithParamInterface<Start> {};

TEST_P(WindowStart, OpensOnScreenAndStaysWhereItWasLeftLaunchAfterLaunch) {
    const Start& start = GetParam();
    if (*start.left) leave(start.left);
    std::optional<WindowPlace> first;
    for (int launchNumber = 1; launchNumber <= 3; ++launchNumber) {
        SCOPED_TRACE("launch " + std::to_string(launchNumber));
        ASSERT_NO_FATAL_FAILURE(launch());
        const Seen s = *seen_;
        expectOnScreen(s);
        if (start.opens) {
            EXPECT_EQ(s.place, *start.opens);
        }
        if (!*start.left) {
            EXPECT_EQ(s.place.h + s.frame.top + s.frame.bottom, kScreenHeight)
                << "and it takes the height there is";
        }
        if (first) {
            EXPECT_EQ(s.place, *first) << "the window opens where it was left";
        }
        first = s.place;
        ASSERT_NO_FATAL_FAILURE(quit());
        EXPECT_EQ(stored(), sdl::formatWindowPlace(s.place))
            << "the window's own place is kept, not its frame's";
    }
}

INSTANTIATE_TEST_SUITE_P(
    FramedWindow, WindowStart,
    ::testing::Values(Start{"FirstRun", "", std::nullopt},
                      Start{"LeftInTheMiddle", "200 150 450 800", WindowPlace{200, 150, 450, 800}},
                      // What a frame's offset added launch after launch leaves: below the screen.
                      Start{"LeftPartlyBelowTheScreen", "400 300 500 900", std::nullopt},
                      // Its title bar would be above the screen.
                      Start{"LeftAtTheTopEdge", "100 0 450 800", std::nullopt}),
    [](const ::testing::TestParamInfo<Start>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tf::app
