// The birds of the song game: as the run score climbs through the score windows the three birds
// light up in order, paying 1, 3 and 5 diamonds once each; from then on every hit in the 2001 to
// 2499 window pays 9, and every hit from 3001 on pays 15 (the level stays where the last window
// left it).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/songgame_test_support.h"

namespace tf::test {
namespace {

using BirdsTest = SongGameTest;

struct BirdCase {
    int score;     // the run score the hit is judged on
    int diamonds;  // what the hit pays
    int birds;     // birds shown afterwards
};

int birdsShown(SongGame& game) {
    int n = 0;
    for (const char* name : {"Bird 1", "Bird 2", "Bird 3"}) n += game.object(name).activeInHierarchy();
    return n;
}

// Where each diamond pop-up that is shown stands; one that is shown anew is either new in the
// list or back at the marker, below where it had drifted to.
std::map<const GameObject*, float> diamondPopUps(SongGame& game) {
    std::map<const GameObject*, float> shown;
    game.scene().forEach([&](GameObject& o) {
        if (o.tag == "BonusDia" && o.activeInHierarchy()) shown[&o] = o.transform.position().y;
    });
    return shown;
}
int popUpsShownSince(const std::map<const GameObject*, float>& before,
                     const std::map<const GameObject*, float>& now) {
    int n = 0;
    for (auto& [o, y] : now) {
        auto it = before.find(o);
        n += it == before.end() || y < it->second;
    }
    return n;
}

TEST_F(BirdsTest, TheBirdLadderPaysOneThreeFiveOnceThenNinePerHit) {
    const std::vector<BirdCase> cases = {
        {0, 0, 0},    {400, 0, 0},  {600, 1, 1},  {602, 0, 1},   {900, 0, 1},
        {1100, 3, 2}, {1102, 0, 2}, {1600, 5, 3}, {1602, 0, 3},  {2100, 9, 3},
        {2102, 9, 3}, {2498, 9, 3}, {2700, 9, 3}, {3100, 15, 3}, {3800, 15, 3},
    };
    SongGame game;
    constexpr int kPointsPerHit = 2;
    int diamonds = game.diamonds();
    for (std::size_t i = 0; i <= cases.size(); ++i) {
        if (i < cases.size()) game.prefs().setInt(keys::Skor, cases[i].score - kPointsPerHit);
        const auto popUps = diamondPopUps(game);
        game.hitOneTile();
        const int paid = game.diamonds() - diamonds;
        diamonds = game.diamonds();
        if (i == 0) continue;
        const BirdCase& c = cases[i - 1];
        SCOPED_TRACE("hit at run score " + std::to_string(c.score));
        EXPECT_EQ(paid, c.diamonds);
        EXPECT_EQ(birdsShown(game), c.birds);
        EXPECT_EQ(popUpsShownSince(popUps, diamondPopUps(game)), c.diamonds > 0 ? 1 : 0)
            << "one pop-up per award";
        EXPECT_EQ(game.label("Diamonds").text, std::to_string(diamonds));
    }
    EXPECT_EQ(game.prefs().getInt(keys::diaSkorEksiltme), 1 + 3 + 5 + 4 * 9 + 2 * 15);
}

TEST_F(BirdsTest, AHitThatJumpsOverTheFirstWindowLeavesTheLadderClosed) {
    SongGame game;
    game.prefs().setInt(keys::Skor, 1098);
    game.hitTiles(2);  // judged on 0, then on 1100: level 3, but bird 1 never lit
    EXPECT_EQ(birdsShown(game), 0);
    game.prefs().setInt(keys::Skor, 2098);
    game.hitTiles(3);
    EXPECT_EQ(birdsShown(game), 0);
    EXPECT_EQ(game.diamonds(), 0);
}

}  // namespace
}  // namespace tf::test
