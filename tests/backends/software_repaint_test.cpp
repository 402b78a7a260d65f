// A frame is painted only where it changed since the last one. What the player sees must be what
// a frame painted whole would show: through a game in full swing (tiles falling and hit, sparks,
// the score and the gold counting up) and through a menu whose lists scroll and whose panels open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "backends/software/software_renderer.h"
#include "platform/ui/draw.h"
#include "platform/ui/screen.h"
#include "progress/keys.h"
#include "support/melody_test_support.h"
#include "support/menu_test_support.h"
#include "support/songgame_test_support.h"

namespace tf::test {
namespace {

// The worst channel difference between the two pictures, and how many pixels differ by more
// than what filtering the same quad in one piece or several may give.
struct Difference {
    int worst = 0;
    long pixels = 0;
};

Difference compare(const Image& a, const Image& b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const std::uint32_t p = a.at(x, y), q = b.at(x, y);
            int worst = 0;
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int((p >> shift) & 255u) - int((q >> shift) & 255u)));
            d.worst = std::max(d.worst, worst);
            d.pixels += worst > 2;
        }
    return d;
}

// The runner's frame, painted over the last one, against the same scene painted whole afresh.
void expectPaintedAsWhole(HeadlessRunner& runner, int frame) {
    const ImagePtr painted = runner.paint();
    DrawList list;
    list.clearColor = Color{0.02f, 0.02f, 0.05f, 1};
    paintScene(runner.engine().scene(), list, runner.engine().text());
    runner.engine().ads().paint(list, runner.engine().text());
    SoftwareRenderer whole;
    whole.setTarget(painted->width(), painted->height(), whole.scale());
    whole.render(list);
    const Difference d = compare(*painted, *whole.target());
    ASSERT_EQ(d.pixels, 0) << "frame " << frame << ": " << d.pixels << " pixels differ, by up to " << d.worst;
}

using SoftwareRepaint = SongGameTest;

TEST_F(SoftwareRepaint, APlayedGameLooksAsIfEveryFrameWerePaintedWhole) {
    SongGame game({.seed = 5, .gold = 990});
    game.hitTiles(2);
    for (int frame = 0; frame < 360; ++frame) {
        game.playFor(1.0 / 60);
        if (frame % 3 == 0) {  // painting whole is slow; the frames between are painted over too
            expectPaintedAsWhole(game.runner(), frame);
        } else {
            game.runner().paint();
        }
    }
    EXPECT_NE(game.label("Score").text, "0") << "the game went on being played";
}

class SoftwareMenuRepaint : public MelodyTest {};

TEST_F(SoftwareMenuRepaint, MenusWithPanelsAndScrolledListsLookAsIfEveryFrameWerePaintedWhole) {
    withText_ = true;
    launch(kMainMenuScene, {}, [](Prefs& p) {
        for (const char* key : {keys::TSplash, keys::T4, keys::T5, keys::ReadyTutorials, keys::BeatTutorial})
            p.setInt(key, 1);
    });
    for (int frame = 0; frame < 20; ++frame) expectPaintedAsWhole(runner(), frame);
    // A panel opened and shut again: what it covered shows the menu again.
    for (const char* button : {"Settings Button", "Settings Done"}) {
        tap(button);
        for (int frame = 0; frame < 4; ++frame) {
            runner().step();
            expectPaintedAsWhole(runner(), frame);
        }
    }
    tap("Songs Button");
    for (int frame = 0; frame < 6; ++frame) {
        runner().step();
        expectPaintedAsWhole(runner(), frame);
    }
    ASSERT_EQ(sceneIndex(), kSongMenuScene);
    const Rect listRect = object("Song List").get<ui::RectTransform>()->rect();
    const Vec2 overList{listRect.center().x, canvasHeight() - listRect.center().y};
    for (int frame = 0; frame < 90; ++frame) {
        if (frame % 10 == 0) runner().wheel(overList, frame < 50 ? -1.5f : 1.f);
        if (frame == 60) tap("Sounds Button");
        runner().step();
        expectPaintedAsWhole(runner(), frame);
    }
}

}  // namespace
}  // namespace tf::test
