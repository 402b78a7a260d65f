// A frame over a composed backdrop is painted only where it changed since the last one. What the
// player sees must be what a frame painted whole would show, through a game in full swing: tiles
// falling and hit, sparks, the score and the gold counting up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "backends/software/software_renderer.h"
#include "platform/draw.h"
#include "songgame_test_support.h"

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

using SoftwareRepaint = SongGameTest;

TEST_F(SoftwareRepaint, APlayedGameLooksAsIfEveryFrameWerePaintedWhole) {
    SongGame game({.seed = 5, .gold = 990});
    game.hitTiles(2);
    for (int frame = 0; frame < 360; ++frame) {
        game.playFor(1.0 / 60);
        const ImagePtr painted = game.runner().paint();
        if (frame % 3 != 0) continue;  // painting whole is slow; the frames between still count
        DrawList list;
        list.clearColor = Color{0.02f, 0.02f, 0.05f, 1};
        paintScene(game.scene(), list, game.engine().text());
        game.engine().ads().paint(list, game.engine().text());
        SoftwareRenderer whole;
        whole.render(list);
        const Difference d = compare(*painted, *whole.target());
        ASSERT_EQ(d.pixels, 0) << "frame " << frame << ": " << d.pixels << " pixels differ, by up to " << d.worst;
    }
    EXPECT_NE(game.label("Score").text, "0") << "the game went on being played";
}

}  // namespace
}  // namespace tf::test
