// The draw list of real scenes, quad by quad, against the lists committed under
// tests/fixtures/draw_lists: what the engine hands a renderer does not change by accident when the
// way it is built does. A scene that changes on purpose commits its new lists, written with
//   TILEFALL_WRITE_DRAW_LISTS=1 build/tilefall_tests --gtest_filter='*DrawListScenes*'
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>

#include "app/autoplay.h"
#include "backends/headless/headless_runner.h"
#include "build_options.h"
#include "melody/move_control.h"
#include "melody/notes_menu_spawn_controls.h"
#include "melody/on_click_create_note.h"
#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "platform/store/prefs.h"
#include "platform/ui/draw.h"
#include "progress/keys.h"
#include "scenes/shared/scenes.h"
#include "songgame/ready_music_game_controller.h"

namespace tf::test {
namespace {

namespace fs = std::filesystem;

fs::path fixture(const std::string& name) {
    return fs::path(TILEFALL_SOURCE_DIR) / "tests/fixtures/draw_lists" / (name + ".txt");
}

// One line a quad, every number as exact as a float holds it. Pictures are named by the order in
// which the list first shows them, with their size: ids differ from one process to the next.
class ListText {
public:
    std::string operator()(const DrawList& list) {
        std::ostringstream out;
        out << "clear " << colour(list.clearColor) << "\n";
        out << "backdrop " << list.backdrop.size() << (list.backdropKey ? " keyed" : " unkeyed") << "\n";
        for (const DrawQuad& q : list.backdrop) out << quad(q) << "\n";
        out << "quads " << list.quads.size() << "\n";
        for (const DrawQuad& q : list.quads) out << quad(q) << "\n";
        return out.str();
    }

private:
    static std::string number(float f) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", double(f));
        return text;
    }
    static std::string colour(Color c) {
        return number(c.r) + "," + number(c.g) + "," + number(c.b) + "," + number(c.a);
    }
    std::string picture(const Image* img) {
        if (!img) return "solid";
        auto [it, fresh] = names_.emplace(img, int(names_.size()));
        return "#" + std::to_string(it->second) + ":" + std::to_string(img->width()) + "x" +
               std::to_string(img->height());
    }
    std::string quad(const DrawQuad& q) {
        std::string line = picture(q.image);
        for (float f : {q.sx, q.sy, q.sw, q.sh}) line += " " + number(f);
        line += " |";
        for (float f : {q.dx, q.dy, q.dw, q.dh}) line += " " + number(f);
        line += " | " + colour(q.tint) + " r" + number(q.rotation) + (q.additive ? " add" : "");
        if (q.clip.x != ClipRect{}.x || q.clip.y != ClipRect{}.y || q.clip.w != ClipRect{}.w ||
            q.clip.h != ClipRect{}.h)
            line += " clip " + std::to_string(q.clip.x) + "," + std::to_string(q.clip.y) + "," +
                    std::to_string(q.clip.w) + "," + std::to_string(q.clip.h);
        return line;
    }
    std::map<const Image*, int> names_;
};

struct SceneCase {
    const char* name;
    int scene;
    // Brings the scene to the state whose list is compared, after its first frame.
    std::function<void(HeadlessRunner&)> play;
    friend void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }
};

void botPlays(HeadlessRunner& r, float accuracy, int frames) {
    app::AutoplayBot bot(accuracy, 3);
    for (int f = 0; f < frames; ++f) {
        bot.beforeFrame(r);
        r.step();
    }
}

class DrawListScenes : public ::testing::TestWithParam<SceneCase> {};

TEST_P(DrawListScenes, AreBuiltAsCommitted) {
    const SceneCase& tc = GetParam();
    resetClassWide();
    HeadlessOptions options;
    options.seed = 5;
    HeadlessRunner r(options);
    r.engine().prefs().setInt(keys::ReadyTutorials, 1);
    r.engine().prefs().setInt(keys::EnYuksekSkor, 5000);
    if (tc.scene == kSongGameScene) ReadyMusicGameController::isReadyGame = true;
    if (tc.scene == kFreeMelodyScene) {
        // As the melody maker starts its free game: Do Re Mi Fa Sol La Si and a rest.
        NotesMenuSpawnControls::createUserNota = {1, 3, 5, 6, 8, 10, 12, 0};
        ReadyMusicGameController::isTimeActive = false;
        OnClickCreateNote::isLoseGameScene = false;
        MoveControl::speed = 2;
    }
    // The committed main menu is the test build's, which has the tester's balance button.
    if (tc.scene == kMainMenuScene && !kDeveloperTools)
        GTEST_SKIP() << "the committed main menu has the developer build's balance button";
    r.loadScene(tc.scene);
    r.step();
    if (tc.play) tc.play(r);
    ASSERT_EQ(r.engine().scene().buildIndex(), tc.scene) << "the case left its scene";

    DrawList list;
    list.clearColor = Color{0.02f, 0.02f, 0.05f, 1};
    paintScene(r.engine().scene(), list, r.engine().text());
    const std::string built = ListText{}(list);
    ASSERT_GT(list.quads.size(), 10u) << "the scene shows next to nothing";

    const fs::path file = fixture(tc.name);
    if (const char* w = std::getenv("TILEFALL_WRITE_DRAW_LISTS"); w && *w) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << built;
        GTEST_SKIP() << "wrote " << file;
    }
    std::ifstream in(file);
    ASSERT_TRUE(in) << "no committed list " << file;
    const std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (built == committed) return;
    // The first line that differs says what moved.
    std::istringstream a(built), b(committed);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool moreA = bool(std::getline(a, la)), moreB = bool(std::getline(b, lb));
        if (!moreA && !moreB) break;
        if (la != lb) {
            ADD_FAILURE() << tc.name << ": line " << line << " is\n  " << (moreA ? la : "(none)")
                          << "\nbut was committed as\n  " << (moreB ? lb : "(none)");
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, DrawListScenes,
    ::testing::Values(
        SceneCase{"main_menu", kMainMenuScene, [](HeadlessRunner& r) { r.step(2); }},
        SceneCase{"song_menu", kSongMenuScene, [](HeadlessRunner& r) { r.step(30); }},
        SceneCase{"melody_menu", kMelodyMenuScene, [](HeadlessRunner& r) { r.step(30); }},
        // Tiles, tiled long tiles, hit particles and the labels of a run in play.
        SceneCase{"song_game_in_play", kSongGameScene, [](HeadlessRunner& r) { botPlays(r, 1.0f, 600); }},
        // The game-over panel over a frozen field.
        SceneCase{"song_game_over", kSongGameScene, [](HeadlessRunner& r) { botPlays(r, 0.0f, 1800); }},
        SceneCase{"free_melody_game", kFreeMelodyScene, [](HeadlessRunner& r) { botPlays(r, 1.0f, 300); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tf::test
