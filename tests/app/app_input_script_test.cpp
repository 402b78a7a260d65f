// Scripted input for headless runs (--input FILE): each event reaches the engine in the frame its
// time falls due, as the window would have reported it; a bad line is refused with its file and
// line before anything runs; the summary line ends with the game clock and whether time stands still.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "app/input_script.h"
#include "backends/headless/headless_runner.h"
#include "platform/input/input.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui.h"
#include "scenes/shared/scenes.h"
#include "support/engine_test_support.h"
#include "support/menu_test_support.h"

namespace tf::test {
namespace {

namespace fs = std::filesystem;
using app::InputScript;

// Writes down, with the frame number, everything a frame hears: keys and window events from the
// engine's key input, and pointers on the full-screen picture it sits on.
class InputProbe : public ComponentOf<InputProbe> {
public:
    // Not owned. It has to be set before the first frame runs, because note() follows it without a
    // check.
    Journal* journal = nullptr;
    // The mask covers the three pointer handlers below; a handler whose event is missing here
    // would leave no line in the journal.
    unsigned pointerEvents() const override { return kPointerDown | kPointerDrag | kPointerUp; }
    void onPointerDown(const PointerEvent& e) override { pointer("down", e); }
    // A drag is written as "move", the word the script uses for it, so journal and script can be
    // read side by side.
    void onPointerDrag(const PointerEvent& e) override { pointer("move", e); }
    void onPointerUp(const PointerEvent& e) override { pointer("up", e); }
    // Within one frame the journal follows the order of the checks here, not the order of the
    // script. That is why "focus lost" comes before "window minimised" in frame 121, and "key down
    // Return" before the text in frame 169, though the script has them the other way round.
    void update() override {
        const KeyInput& k = Engine::current().keyInput();
        for (const KeyEvent& e : k.keyEvents) note(std::string("key ") + (e.down ? "down " : "up ") + e.name);
        if (!k.text.empty()) note("text " + k.text);
        if (k.enter) note("enter");
        if (k.backspace) note("backspace");
        if (k.focusLost) note("focus lost");
        if (k.focusGained) note("focus gained");
        if (k.minimised) note("window minimised");
        if (k.restored) note("window restored");
        // A frame can hold several wheel turns, and each gets its own line. The casts drop
        // fractions, so the test scripts use whole numbers.
        for (const WheelInput& w : k.wheel)
            note("wheel " + std::to_string(int(w.pos.x)) + " " + std::to_string(int(w.pos.y)) + " " +
                 std::to_string(int(w.lines)));
    }

private:
    void note(const std::string& what) {
        journal->add(std::to_string(Engine::current().frameCount()) + ": " + what);
    }
    void pointer(const char* phase, const PointerEvent& e) {
        note(std::string("pointer ") + phase + " " + std::to_string(e.pointerId) + " " +
             std::to_string(int(e.canvasPos.x)) + " " + std::to_string(int(e.canvasPos.y)));
    }
};

// For scripts that must parse. A refusal is recorded as a failure with the parser's message, and
// an empty script goes back so that the caller can run on without a null check.
InputScript parsed(const std::string& text) {
    std::string error;
    auto script = InputScript::parse(text, "demo.txt", {kDesignWidth, kDesignHeight}, error);
    EXPECT_TRUE(script) << error;
    return script ? *script : InputScript{};
}

TEST(InputScript, EveryKindOfEventReachesTheEngineInTheFirstFrameThatStartsAtOrAfterItsTime) {
    HeadlessRunner runner;
    Scene& scene = runner.engine().scene();
    GameObject& canvas = scene.create("canvas");
    canvas.add<ui::Canvas>();
    // Centred on the canvas and as large as the 540x960 design size, so every point the script
    // names lands on the probe.
    GameObject& field = ui::rectObject(scene, "field", &canvas, {0.5f, 0.5f}, {}, {540, 960});
    field.add<ui::Image>();
    Journal journal;
    field.add<InputProbe>().journal = &journal;

    // An event's frame is its time times 60, rounded up: 0.51 s gives 30.6, so frame 31, which the
    // journal shows as 32; 1.1 s gives 66, shown as 67. The lower-case "d" comes out as "D", so
    // key names are matched without regard to case and reported in one spelling.
    InputScript script = parsed(
        "# frame n starts at n/60 s\n"
        "0.5 key down d        # the first frame that starts at 0.5 s or later is frame 30\n"
        "0.51 key up D\n"
        "1.0 pointer down 2 100 200\n"
        "1.0 pointer move 2 120 260\n"
        "1.1 pointer up 2 130 300\n"
        "\n"
        "1.5 wheel 270 480 -3\n"
        "2.0 window minimised\n"
        "0 key down Left Alt   # out of order: taken in time order\n"
        "2.0 focus lost\n"
        "2.5 focus gained\n"
        "2.5 window restored\n"
        "2.8 text \"Zoë # \\\"Z\\\" \\\\\"  # typed as one piece; # and escaped quotes are its own\n"
        "2.8 key down Return\n"
        "2.9 key down Backspace\n"
        "9 key down Escape\n");
    // The script is fed before the step, so that an event due in frame f is heard by frame f
    // itself; the other way round, each journal line would be one frame late. The run covers
    // frames 0 to 179, which is 3 seconds.
    for (long long f = 0; f < 180; ++f) {
        script.feed(runner, f);
        runner.step();
    }
    // frameCount() counts the frame being run from 1: frame 30 of the run reads 31.
    EXPECT_EQ(journal.lines(), (std::vector<std::string>{
                                   "1: key down Left Alt",
                                   "31: key down D",
                                   "32: key up D",
                                   "61: pointer down 2 100 200",
                                   "61: pointer move 2 120 260",
                                   "67: pointer up 2 130 300",
                                   "91: wheel 270 480 -3",
                                   "121: focus lost",  // one frame's window events have no order
                                   "121: window minimised",
                                   "151: focus gained",
                                   "151: window restored",
                                   "169: key down Return",
                                   "169: text Zoë # \"Z\" \\",
                                   "169: enter",
                                   "175: key down Backspace",
                                   "175: backspace",
                               }));
    // Events not yet handed over stay counted. Escape at 9 s would fall in frame 540, far past the
    // last one fed.
    EXPECT_EQ(script.left(), 1u) << "the Escape at 9 s lies after the run";
}

TEST(InputScript, BadLinesAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"0.5 key down Dd\n", "demo.txt:1: no key is called \"Dd\""},
        {"0.5 key press D\n", "demo.txt:1: a key goes \"down\" or \"up\""},
        {"0.5 key down\n", "demo.txt:1: which key?"},
        {"soon key down D\n", "demo.txt:1: a line starts with its time"},
        {"-1 focus lost\n", "demo.txt:1: a line starts with its time"},
        {"nan focus lost\n", "demo.txt:1: a line starts with its time"},
        {"# fine\n\n1 focus lost now\n", "demo.txt:3: unexpected \"now\""},
        {"1 focus found\n", "demo.txt:1: expected key, pointer"},
        {"1 window maximised\n", "demo.txt:1: expected key, pointer"},
        {"1 pointer down 0 270\n", "demo.txt:1: a pointer event is \"pointer down ID X Y\""},
        {"1 pointer down 0 270 480 1\n", "demo.txt:1: a pointer event is"},
        {"1 pointer down 0 600 480\n", "demo.txt:1: the point is off the 540x960 canvas"},
        {"1 pointer down 0 270 -1\n", "demo.txt:1: the point is off"},
        {"1 pointer down 1.5 270 480\n", "demo.txt:1: pointer ids go from 0 to 9"},
        {"1 pointer down 10 270 480\n", "demo.txt:1: pointer ids go from 0 to 9"},
        {"1 pointer tap 0 270 480\n", "demo.txt:1: a pointer goes"},
        {"1 pointer move 0 270 480\n", "demo.txt:1: pointer 0 is not down"},
        {"1 pointer down 0 1 1\n2 pointer up 0 1 1\n3 pointer up 0 1 1\n",
         "demo.txt:3: pointer 0 is not down"},
        {"2 pointer down 0 1 1\n1 pointer down 0 1 1\n", "demo.txt:1: pointer 0 is down already"},  // by time
        {"1 pointer down 0 1 1\n2 pointer down 0 1 1\n", "demo.txt:2: pointer 0 is down already"},
        {"1 wheel 270 480\n", "demo.txt:1: a wheel turn is \"wheel X Y LINES\""},
        {"1 text Ann\n", "demo.txt:1: text is one quoted string"},
        {"1 text \"Ann\n", "demo.txt:1: text is one quoted string"},
        {"1 text\n", "demo.txt:1: text is one quoted string"},
        {"1 text \"Ann\" Lee\n", "demo.txt:1: unexpected \" Lee\" after the text"},
        {"1 text \"\"\n", "demo.txt:1: the text is empty"},
    };
    // Each message is compared from its start only, so the table may leave off the end of a long
    // one. A match further in does not count, which keeps the file name and line number part of
    // the check.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::parse(c.text, "demo.txt", {kDesignWidth, kDesignHeight}, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    }
    // The canvas is the run's own: a taller screen has a taller one.
    std::string error;
    // A y of 1100 would be off the 960-high design canvas but fits in 1170, so the limit has to
    // come from the size passed in.
    EXPECT_TRUE(InputScript::parse("1 pointer down 0 270 1100\n", "demo.txt", {540, 1170}, error)) << error;
}

// ---- the command line ----------------------------------------------------------------------------

struct Cli {
    // The raw status from pclose, not the exit code: 0 means a normal exit with code 0, anything
    // else a failure of some kind.
    int status;
    std::string out, err;
};

// Runs the game to its end and returns both outputs apart. popen gives only one stream, so errors
// go through a file named after this process. The arguments reach the shell as they stand, so a
// caller has to quote whatever needs it.
Cli tilefall(const std::string& args) {
    const fs::path err = fs::temp_directory_path() / ("tilefall-input-err-" + std::to_string(getpid()));
    std::string cmd = std::string(TILEFALL_BINARY) + " " + args;
    if (const char* cache = std::getenv("TILEFALL_TEST_CACHE")) cmd += std::string(" --cache-dir ") + cache;
    cmd += " 2>" + err.string();
    Cli r{0, {}, {}};
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    while (fgets(buf.data(), int(buf.size()), p)) r.out += buf.data();
    // pclose waits for the game to end, so the error file is complete when it is read below.
    r.status = pclose(p);
    std::ifstream in(err);
    r.err.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove(err);
    return r;
}

// The scenes launched through MenuTest run in this process and only tell where things lie on the
// canvas; the run being tested is a separate process that gets those points through the script
// file.
class InputScriptCli : public MenuTest {
protected:
    void TearDown() override { fs::remove(file); }
    // The stream is a temporary, closed at the end of the statement, so the text is in the file
    // before the game starts. A second write replaces the first.
    void write(const std::string& text) { std::ofstream(file) << text; }
    fs::path file = fs::temp_directory_path() / ("tilefall-input-" + std::to_string(getpid()) + ".txt");
};

TEST_F(InputScriptCli, ABadLineStopsTheRunBeforeItStartsNamingTheFileAndLine) {
    // The first line is good and the second lifts a pointer that was never put down, so a game
    // that read its script while running would get half a second in before failing.
    write("0.5 key down D\n1.0 pointer up 0 270 480\n");
    const Cli r = tilefall("--headless --seconds 2 --input " + file.string());
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out.find("summary:"), std::string::npos) << "nothing ran";
    EXPECT_NE(r.err.find(file.string() + ":2: pointer 0 is not down"), std::string::npos) << r.err;
    // A script that cannot be opened also ends the run with an error instead of playing on without
    // input.
    EXPECT_NE(tilefall("--headless --input /nonexistent/input.txt").status, 0);
}

// The pause button tapped through --input: the summary's clock stops at the tap, and says paused.
TEST_F(InputScriptCli, TheSummaryEndsWithTheGameClockAndWhetherTimeStandsStill) {
    launch(kSongGameScene);
    const Vec2 c = object("Pause Button").get<ui::RectTransform>()->rect().center();
    // The layout measures y upwards from the bottom, the script downwards from the top. On a
    // 960-high canvas, a centre at y 900 is written as 60.
    const float x = c.x, y = canvasHeight() - c.y;
    write("2.0 pointer down 9 " + std::to_string(x) + " " + std::to_string(y) + "\n2.05 pointer up 9 " +
          std::to_string(x) + " " + std::to_string(y) + "\n");
    // All 300 frames and 5.00 simulated seconds are expected even in the paused run: pausing stops
    // the game clock, not the run. The two groups capture that clock and the paused flag.
    const std::regex summary(
        R"(summary: frames=300 sim_seconds=5.00 wall_seconds=[\d.]+ hits=\d+ misses=\d+ score=-?\d+ lives=-?\d+ game_over=[01] game_seconds=([\d.]+) paused=([01])\n$)");
    // The matches point into the searched text, so each run's output is kept in a named variable
    // for as long as m is read.
    std::smatch m;

    const Cli paused = tilefall("--headless --autoplay --seconds 5 --no-audio --input " + file.string());
    ASSERT_EQ(paused.status, 0) << paused.err;
    ASSERT_TRUE(std::regex_search(paused.out, m, summary)) << paused.out;
    // The clock may differ from 2.05 by one and a half frames, 0.025 s, which allows for the lift
    // taking effect at the start or the end of its frame.
    EXPECT_EQ(m[2], "1");
    // Lifted in frame 123 of the run: the clock stops within that frame.
    EXPECT_NEAR(std::stod(m[1]), 2.05, 1.5 / 60) << paused.out;

    // The same run without the script shows that the tap caused the pause: left alone, the clock
    // covers the full five seconds.
    const Cli played = tilefall("--headless --autoplay --seconds 5 --no-audio");
    ASSERT_TRUE(std::regex_search(played.out, m, summary)) << played.out;
    EXPECT_EQ(m[2], "0");
    EXPECT_EQ(m[1], "5.000");
}

// The window left in the middle of a song: the game pauses itself there, as with the pause button,
// and the clock of the summary stops at that moment.
// The first run's panels passed from the command line alone: the welcome closed, a tap on the name
// field, the name typed as SDL delivers text, Return, and SAVE. The name is the store's.
TEST_F(InputScriptCli, AFirstRunGetsPastTheNamePanelByTypingANameAndSaving) {
    launch(kMainMenuScene);
    // Looks the object up in the scene launched here and writes a press and, 0.05 s or three
    // frames later, a lift at its centre.
    auto tapAt = [&](std::string_view path, double seconds) {
        const Vec2 c = object(path).get<ui::RectTransform>()->rect().center();
        const std::string at = std::to_string(c.x) + " " + std::to_string(canvasHeight() - c.y);
        return std::to_string(seconds) + " pointer down 9 " + at + "\n" + std::to_string(seconds + 0.05) +
               " pointer up 9 " + at + "\n";
    };
    // The order matters: the field is tapped before the text arrives, and Return comes before the
    // save. The last lift at 1.55 s is frame 93, which leaves 27 frames of the 120 for the save.
    write(tapAt("Tutorial Main/Close", 0.5) + tapAt("Name Panel/Name Field", 1.0) +
          "1.2 text \"Ann Lee\"\n1.3 key down Return\n" + tapAt("Name Panel/Submit", 1.5));
    const fs::path data = fs::temp_directory_path() / ("tilefall-input-name-" + std::to_string(getpid()));
    // Clears the folder through a destructor because a failing ASSERT returns from the test early
    // and would skip a plain call at the end.
    struct RemoveAtEnd {
        fs::path folder;
        ~RemoveAtEnd() { fs::remove_all(folder); }
    } removeAtEnd{data};
    // The new data folder makes this a first run. Scene 0 has to be the scene laid out above, or
    // the taps would miss their targets.
    const Cli r = tilefall("--headless --scene 0 --seconds 2 --no-audio --data-dir " + data.string() +
                           " --input " + file.string());
    ASSERT_EQ(r.status, 0) << r.err;
    // The offline leaderboard's own store, in the data folder, holds the account's name.
    sqlite3* db = nullptr;
    // Read-only and without the create flag, so a store the game never wrote fails here instead of
    // being made empty.
    ASSERT_EQ(sqlite3_open_v2((data / "backend.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* names = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT display_name FROM accounts", -1, &names, nullptr), SQLITE_OK);
    std::vector<std::string> seen;
    // A NULL name comes back as a null pointer and is passed over. The text belongs to the
    // statement and lasts only until the next step, so it is copied at once.
    while (sqlite3_step(names) == SQLITE_ROW)
        if (const unsigned char* name = sqlite3_column_text(names, 0))
            seen.emplace_back(reinterpret_cast<const char*>(name));
    // The statement goes first: sqlite3_close refuses to close a connection that still has one
    // open.
    sqlite3_finalize(names);
    sqlite3_close(db);
    // Comparing the whole list also catches a second account or none at all.
    EXPECT_EQ(seen, std::vector<std::string>{"Ann Lee"});
}

TEST_F(InputScriptCli, LeavingTheWindowEndsTheRunPausedWithTheClockStoppedWhereItWasLeft) {
    for (const char* away : {"focus lost", "window minimised"}) {
        // Names the event in a failure message, since both go through the same checks.
        SCOPED_TRACE(away);
        write(std::string("2.0 ") + away + "\n");
        // Nothing in the script brings the window back, so the pause has to last to the end of the
        // four seconds.
        const Cli r = tilefall("--headless --autoplay --seconds 4 --no-audio --input " + file.string());
        ASSERT_EQ(r.status, 0) << r.err;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"(game_seconds=([\d.]+) paused=([01])\n$)")))
            << r.out;
        // Frames 0 to 120 make 121 frames, or 2.01667 s, printed as 2.017. The tolerance of 0.001
        // takes up that rounding but not a whole frame, which is about 0.017 s.
        EXPECT_EQ(m[2], "1");
        // Seen in frame 120 of the run, which itself still ran: 121 frames of game time.
        EXPECT_NEAR(std::stod(m[1]), 121.0 / 60, 1e-3) << r.out;
    }
}

}  // namespace
}  // namespace tf::test
