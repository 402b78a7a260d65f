// Screens of every shape: the fields span the width, the controls stay on the screen and apart,
// and a touch on a tile's drawn pixels hits that tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backends/headless/headless_runner.h"
#include "melody/nota_olusturmali_menu_controller.h"
#include "melody/notes_menu_spawn_controls.h"
#include "melody/on_click_create_note.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/ui/camera.h"
#include "platform/ui/draw.h"
#include "platform/ui/screen.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text_cache.h"
#include "platform/ui/ui.h"
#include "progress/keys.h"
#include "progress/tutorial_controls.h"
#include "scenes/shared/scenes.h"
#include "songgame/ready_music_game_controller.h"
#include "songmenu/music_menu_controller.h"
#include "songmenu/select_music_controller.h"
#include "support/online_test_support.h"
#include "support/songgame_test_support.h"

namespace tf::test {
namespace {

// Gives the first object with that name in the scene's walk order. The walk visits the rest too,
// so the test of `found` keeps a later namesake from replacing it. Null means that no object has
// the name.
GameObject* named(Scene& scene, std::string_view name) {
    GameObject* found = nullptr;
    scene.forEach([&](GameObject& o) {
        if (!found && o.name == name) found = &o;
    });
    return found;
}

// The song menu's and the melody maker's hand-overs, so that every game scene opens as in play.
void chooseForTheGames(int sceneIndex = kSongGameScene) {
    // These values are static and outlive a runner, so a launch has to set them afresh before its
    // scene loads. For the song game isReadyGame, isTimeActive and isLoseGameScene come out as
    // true, false, true; for the scored melody as false, true, true; for the free melody all three
    // are false.
    resetClassWide();
    SelectMusicController::musicListValue = 0;
    MusicMenuController::selectedMusicValue = 0;
    ReadyMusicGameController::isReadyGame = sceneIndex == kSongGameScene;
    ReadyMusicGameController::isTimeActive = sceneIndex == kScoredMelodyScene;
    OnClickCreateNote::isLoseGameScene = sceneIndex != kFreeMelodyScene;
    ReadyMusicGameController::butonPuanBonus = 1;
    NotaOlusturmaliMenuController::selectedValue = 0;
    NotesMenuSpawnControls::createUserNota = {1, 3, 5, 6, 8, 10, 12, 1, 3, 5, 6, 8};
}

// The caller owns the runner, and objects found in its scene must not be used after it is gone.
// Text is off unless asked for; sweepScene asks for it.
std::unique_ptr<HeadlessRunner> runnerAt(int width, int height, bool text = false) {
    HeadlessOptions o;
    o.width = width;
    o.height = height;
    o.mixAudio = false;
    o.text = text;
    return std::make_unique<HeadlessRunner>(o);
}

// ---- the fitting components, read from the built scenes -----------------------------------------

struct FitCase {
    int width, height;
    // setSize is the screen's width to height ratio measured against 9:16, and background is 0.625
    // times that. For 1080 x 2340: 0.4615 / 0.5625 = 0.8205, and 0.8205 * 0.625 = 0.5128.
    float setSize, background;
    int screenWidth, screenHeight;  // the game's part of the window
};

class BuiltSceneFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(BuiltSceneFit, FieldsAndBackgroundsSpanTheWidthOfTheRealScreen) {
    const FitCase c = GetParam();
    chooseForTheGames();
    auto runner = runnerAt(c.width, c.height);
    // Checked before any scene loads: the game's part follows from the window alone. A 1920 x 1080
    // window keeps its height and gets 1080 * 3 / 4 = 810 pixels of width.
    EXPECT_EQ(Screen::width(), c.screenWidth);
    EXPECT_EQ(Screen::height(), c.screenHeight);
    runner->loadScene(kSongGameScene);
    runner->step();
    EXPECT_NEAR(named(runner->engine().scene(), "Field")->transform.localScale.x, c.setSize, 1e-4f);
    runner->loadScene(kScoredMelodyScene);
    runner->step();
    Scene& melody = runner->engine().scene();
    EXPECT_NEAR(named(melody, "Field")->transform.localScale.x, c.setSize, 1e-4f);
    const Vec2 bg = named(melody, "Background")->transform.localScale;
    EXPECT_NEAR(bg.x, c.background, 1e-4f);
    // The background stretches in width alone; its vertical scale is the same number for every
    // shape in the table.
    EXPECT_FLOAT_EQ(bg.y, 0.6293f);
}

INSTANTIATE_TEST_SUITE_P(Screens, BuiltSceneFit,
                         ::testing::Values(FitCase{1080, 1920, 1, 0.625f, 1080, 1920},
                                           FitCase{1080, 2340, 0.8205f, 0.5128f, 1080, 2340},
                                           FitCase{810, 1080, 4.f / 3, 0.8333f, 810, 1080},
                                           // a landscape monitor shows the 3:4 screen, 810 x 1080
                                           FitCase{1920, 1080, 4.f / 3, 0.8333f, 810, 1080}));

TEST(ScreenResize, TheFittingRunsAgainWhenTheWindowChangesShape) {
    chooseForTheGames();
    auto runner = runnerAt(540, 960);
    runner->loadScene(kScoredMelodyScene);
    runner->step();
    Scene& scene = runner->engine().scene();
    GameObject& field = *named(scene, "Field");
    GameObject& background = *named(scene, "Background");
    GameObject& missEdge = *named(scene, "Miss Edge");
    EXPECT_FLOAT_EQ(field.transform.localScale.x, 1);
    // The miss line lies 110 canvas pixels above the bottom of the world view at y = -5. With 96
    // pixels to a unit here, that is -5 + 110 / 96 = -3.854. After the resize the factor is asked
    // of Camera instead.
    EXPECT_NEAR(missEdge.transform.position().y, -3.854f, 1e-3f);

    runner->resize(1080, 2340);
    EXPECT_FLOAT_EQ(field.transform.localScale.x, 1) << "heard at the start of the next frame";
    runner->step();
    EXPECT_NEAR(field.transform.localScale.x, 0.8205f, 1e-4f);
    EXPECT_NEAR(background.transform.localScale.x, 0.5128f, 1e-4f);
    // The miss line stays on the top edge of the bottom bar, 110 canvas pixels up.
    EXPECT_NEAR(missEdge.transform.position().y, -5 + 110 / Camera::pixelsPerUnit(), 1e-3f);

    // The height of 1440 decides: 1440 * 3 / 4 = 1080 wide. The game's width is thus the same as
    // before this resize and just its height differs, yet the field must still be fitted again,
    // from 0.8205 to 4 / 3.
    runner->resize(2560, 1440);  // full screen on a landscape monitor
    runner->step();
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1440);
    EXPECT_NEAR(field.transform.localScale.x, 4.f / 3, 1e-4f);
}

// ---- every scene on every shape -------------------------------------------------------------

struct Shape {
    // Becomes part of the test's name, where GoogleTest takes letters, digits and underscores, so
    // 9:19.5 is written "9x19_5". Names must also differ from each other.
    const char* name;
    int width, height;
};

const Shape kShapes[] = {
    {"9x21", 540, 1260}, {"9x19_5", 1080, 2340}, {"9x16", 540, 960}, {"3x4", 720, 960}, {"16x9", 1920, 1080},
};

struct Control {
    // Belongs to the scene, so a Control is good only while that scene is loaded.
    GameObject* object;
    Rect rect;  // what shows of it, canvas pixels, y up
};

bool isControl(const GameObject& o) {
    return o.get<ui::Button>() || o.get<ui::Toggle>() || o.get<ui::Slider>() || o.get<ui::Scrollbar>() ||
           o.get<ui::InputField>();
}

// The walk starts at `o` itself, so an object counts as under itself. A null `o` gives false,
// which lets callers pass on a hit test that found nothing.
bool isUnder(const GameObject* o, const GameObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// Rectangles that do not meet give a width or height of 0, never a negative one: spans 0..10 and
// 20..30 give max(0, 10 - 20) = 0. Without the clamp, two negative sides would multiply to a
// positive area in the overlap check.
Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// The controls a finger can reach: shown, not scrolled out of their list, and on top where they
// are (a control under an open panel does not count).
std::vector<Control> reachableControls(HeadlessRunner& runner) {
    Scene& scene = runner.engine().scene();
    std::vector<Control> out;
    scene.forEach([&](GameObject& o) {
        if (!o.activeInHierarchy() || !isControl(o)) return;
        auto* rt = o.get<ui::RectTransform>();
        if (!rt) return;
        Rect shown = rt->rect();
        // Each masked ancestor cuts the rectangle further, so a row half scrolled out of its list
        // is judged by the half that shows, and one scrolled out fully ends up with no size and is
        // dropped below.
        for (GameObject* p = o.parent(); p; p = p->parent())
            if (p->get<ui::Mask>())
                if (auto* prt = p->get<ui::RectTransform>()) shown = intersect(shown, prt->rect());
        if (shown.w < 1 || shown.h < 1) return;
        const Vec2 centre = shown.center();
        // Rectangles count y upwards and the hit test counts it downwards, hence the flip: on a
        // canvas 960 high, a centre 100 above the bottom is probed at 860. The probe uses the
        // centre of the visible part, since the control's own centre may be scrolled away.
        GameObject* hit = runner.engine().input().hitTest(scene, {centre.x, canvasHeight() - centre.y});
        // The hit may be the control or something inside it, such as its label. A hit on anything
        // else means that another object lies on top, and the control is left out.
        if (!isUnder(hit, &o)) return;
        out.push_back({&o, shown});
    });
    return out;
}

std::string describe(const Control& c) {
    return c.object->name + " at (" + std::to_string(int(c.rect.x)) + ", " + std::to_string(int(c.rect.y)) +
           ") " + std::to_string(int(c.rect.w)) + " x " + std::to_string(int(c.rect.h));
}

void expectControlsOnScreenAndApart(HeadlessRunner& runner, const std::string& where) {
    const std::vector<Control> controls = reachableControls(runner);
    // With no controls both loops below would pass without checking anything, so an empty list is
    // a failure of its own.
    EXPECT_FALSE(controls.empty()) << where << ": nothing to touch";
    const Rect screen{0, 0, canvasWidth(), canvasHeight()};
    // Half a canvas pixel of tolerance, so that a control laid exactly on an edge does not fail
    // through float rounding.
    constexpr float kSlack = 0.5f;
    for (const Control& c : controls) {
        const bool inside = c.rect.x >= screen.x - kSlack && c.rect.y >= screen.y - kSlack &&
                            c.rect.x + c.rect.w <= screen.w + kSlack &&
                            c.rect.y + c.rect.h <= screen.h + kSlack;
        EXPECT_TRUE(inside) << where << ": " << describe(c) << " leaves the " << int(screen.w) << " x "
                            << int(screen.h) << " screen";
    }
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const Control &a = controls[i], &b = controls[j];
            // A control nested in another one overlaps it by design, so such pairs are not
            // compared, whichever of the two is the outer one.
            if (isUnder(a.object, b.object) || isUnder(b.object, a.object)) continue;
            const Rect both = intersect(a.rect, b.rect);
            // A small button set on a card (a preview on a locked instrument) is part of its design.
            const auto area = [](const Rect& r) { return r.w * r.h; };
            // A pair is let through when the overlap takes in the whole smaller control, give or
            // take one square pixel. A 40 x 40 button inside a card overlaps by 1600, at least
            // 1599, and passes; pushed 10 pixels over the card's edge it overlaps by 1200 and is
            // reported.
            if (area(both) >= std::min(area(a.rect), area(b.rect)) - 1) continue;
            // The overlap must exceed one pixel both ways, so neighbours that share an edge or a
            // rounded pixel are still apart.
            EXPECT_FALSE(both.w > 1 && both.h > 1)
                << where << ": " << describe(a) << " overlaps " << describe(b);
        }
}

// A fresh launch of `scene`: first as a new player sees it, tutorials up, then as one who has
// closed every tutorial.
void sweepScene(const Shape& shape, int sceneIndex) {
    const std::string where = std::string(shape.name) + ", scene " + std::to_string(sceneIndex);
    // Filled by the first pass and used by the second, so the order false, true matters: the
    // tutorials' keys are learned from the scene itself, and a new tutorial needs no change here.
    // The set holds its own strings because the first pass's runner is gone by then.
    std::set<std::string> tutorialKeys;
    for (bool tutorialsSeen : {false, true}) {
        chooseForTheGames(sceneIndex);
        auto runner = runnerAt(shape.width, shape.height, true);
        nameThisDevice(*runner);
        // Written before loadScene, so that the scene finds its tutorials already closed when it
        // starts. In the first pass the set is empty and nothing is written.
        for (const std::string& key : tutorialKeys) runner->engine().prefs().setInt(key, 1);
        runner->loadScene(sceneIndex);
        runner->step(3);
        expectControlsOnScreenAndApart(*runner, where + (tutorialsSeen ? "" : ", first visit"));
        runner->engine().scene().forEach([&](GameObject& o) {
            if (auto* t = o.get<TutorialControls>()) tutorialKeys.insert(t->PPInfo);
        });
    }
}

class ShapeSweep : public ::testing::TestWithParam<Shape> {};

TEST_P(ShapeSweep, EveryControlOfEverySceneIsOnTheScreenAndApart) {
    // Counts through the scene indices with both ends included, so a scene numbered between these
    // two is swept without being listed.
    for (int scene = kMainMenuScene; scene <= kSongGameScene; ++scene) sweepScene(GetParam(), scene);
}

TEST_P(ShapeSweep, TheSongGamePanelsAreOnTheScreenAndApart) {
    const Shape shape = GetParam();
    // Done before the game is built, so that its scene opens with the song already chosen.
    SongGame::chooseLikeTheSongMenu();
    SongGame game({.seed = 5, .gold = 2000, .width = shape.width, .height = shape.height});
    game.hitTiles(2);
    game.tap("Pause Button");
    game.runner().step(2);
    expectControlsOnScreenAndApart(game.runner(), std::string(shape.name) + ", paused");
    game.tap("Resume");
    game.runner().stepSeconds(4);  // the count-in before play goes on
    game.loseAllLives();
    game.runner().step(20);
    // Stops here if the panel is not up; otherwise the check below would measure the playing
    // screen and could pass without having seen the game over panel.
    ASSERT_TRUE(game.gameOverShown());
    expectControlsOnScreenAndApart(game.runner(), std::string(shape.name) + ", game over");
}

// The drawn picture of a tile covers the canvas point under its centre, and a touch there hits it.
bool drawnAt(HeadlessRunner& runner, const SpriteRenderer& sprite, Vec2 canvas) {
    DrawList list;
    paintScene(runner.engine().scene(), list, runner.engine().text());
    // A quad is matched by its image, not by the object that drew it, and its edges count as
    // inside. The point is in canvas pixels with y down, the same form that the hit test takes.
    for (const DrawQuad& q : list.quads)
        if (q.image == sprite.sprite->image.get() && canvas.x >= q.dx && canvas.x <= q.dx + q.dw &&
            canvas.y >= q.dy && canvas.y <= q.dy + q.dh)
            return true;
    return false;
}

// The first tile with its collider on that is wholly on the screen, waited for.
GameObject* fallingTileInView(HeadlessRunner& runner, const char* tag) {
    // Looks before it steps, so a tile already in view is returned without moving the game on.
    // After 900 frames without one the result is null, which callers must check.
    for (int frame = 0; frame < 900; ++frame) {
        GameObject* found = nullptr;
        runner.engine().scene().forEach([&](GameObject& o) {
            if (found || !o.activeInHierarchy()) return;
            if (tag ? o.tag != tag : (o.tag != "ShortTile" && o.tag != "PianoTile")) return;
            auto* box = o.get<BoxCollider>();
            if (!box || !box->enabled()) return;
            const Rect r = box->worldRect();
            // The whole collider must lie between -3.5 and 2.5 in world units. One 2 units high
            // passes at y = 0, reaching 2, but not at y = 1, reaching 3. The lower bound keeps it
            // above the miss line, which is at -3.854 on a 9:16 screen.
            if (r.y > -3.5f && r.y + r.h < 2.5f) found = &o;
        });
        if (found) return found;
        runner.step();
    }
    return nullptr;
}

TEST_P(ShapeSweep, ATouchOnTheCentreOfAFallingTileHitsIt) {
    const Shape shape = GetParam();
    for (int sceneIndex : {kSongGameScene, kScoredMelodyScene}) {
        SCOPED_TRACE(std::string(shape.name) + ", scene " + std::to_string(sceneIndex));
        chooseForTheGames(sceneIndex);
        auto runner = runnerAt(shape.width, shape.height);
        runner->engine().prefs().setInt(keys::ReadyTutorials, 1);
        runner->loadScene(sceneIndex);
        runner->step();
        GameObject* tile = fallingTileInView(*runner, sceneIndex == kSongGameScene ? "ShortTile" : "Nota");
        ASSERT_NE(tile, nullptr) << "no tile came into view";
        auto* box = tile->get<BoxCollider>();
        // No frame runs between this measurement and the press below, so the falling tile is still
        // under the point when it is drawn, probed and touched.
        const Vec2 at = Camera::worldToCanvas(box->worldRect().center());
        const SpriteRenderer* picture = tile->get<SpriteRenderer>();
        // The sprite may sit on the tile itself or on a child of it, so both places are tried.
        if (!picture) picture = tile->getInChildren<SpriteRenderer>();
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(drawnAt(*runner, *picture, at)) << "the tile is drawn under its centre";
        EXPECT_EQ(runner->engine().input().hitTest(runner->engine().scene(), at), tile);
        const int before = runner->engine().prefs().getInt(keys::EnYuksekSkor);
        runner->pointerDownCanvas(at);
        // The press gets a frame of its own before the release; with both in one frame the game
        // would see no finger held down.
        runner->step();
        runner->pointerUp();
        runner->step();
        EXPECT_GT(runner->engine().prefs().getInt(keys::EnYuksekSkor), before) << "the touch paid";
    }
}

// The column keys follow the columns as the field stretches: a column's key touches the tile in it.
TEST_P(ShapeSweep, AColumnKeyTouchesTheTileInItsColumn) {
    const Shape shape = GetParam();
    chooseForTheGames(kSongGameScene);
    auto runner = runnerAt(shape.width, shape.height);
    runner->engine().prefs().setInt(keys::ReadyTutorials, 1);
    runner->loadScene(kSongGameScene);
    runner->step();
    GameObject* tile = fallingTileInView(*runner, "ShortTile");
    ASSERT_NE(tile, nullptr);
    const std::string& column = tile->parent()->name;  // "Column 2"
    // The column number is the last character of the parent's name: "Column 2" gives '2' - '0' = 2
    // and so the key "J". This needs one-digit names counted from 0 to 3, in the order of the key
    // table.
    const int index = column.back() - '0';
    const char* key[] = {"D", "F", "J", "K"};
    const int before = runner->engine().prefs().getInt(keys::EnYuksekSkor);
    runner->keyDown(key[index]);
    runner->step();
    runner->keyUp(key[index]);
    runner->step();
    EXPECT_GT(runner->engine().prefs().getInt(keys::EnYuksekSkor), before)
        << column << ", key " << key[index];
    // A higher score alone could come from another tile, so the tile's own collider is checked
    // too: it was on when the tile was picked and must be off after the hit.
    EXPECT_FALSE(tile->get<BoxCollider>()->enabled()) << "that very tile was hit";
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeSweep, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tf::test
