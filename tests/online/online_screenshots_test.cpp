// Pictures of the leaderboard's panels. They land in a temporary folder, or in the folder named
// by TILEFALL_SCREENSHOT_DIR: the pictures in docs/ are made with
//   TILEFALL_SCREENSHOT_DIR=docs/screenshots build/tilefall_tests --gtest_filter='LeaderboardScreenshots.*'
#include "support/leaderboard_test_support.h"
#include "support/screenshot_support.h"

namespace tf::test {
namespace {

class LeaderboardScreenshots : public LeaderboardTest {
protected:
    void SetUp() override {
        LeaderboardTest::SetUp();
        withText_ = true;
        dir_ = screenshotDir("leaderboard");
    }
    void shot(const std::string& name) {
        runner_->step(2);
        saveScreenshot(*runner_, dir_, name, 10000);
    }
    std::filesystem::path dir_;
};

TEST_F(LeaderboardScreenshots, NamePanelLeaderboardAndErrorPopup) {
    open("", [&] {
        const struct {
            const char* id;
            const char* name;
            int gold;
        } others[] = {{"p1-0123456789abcdef", "Ana", 98200},   {"p2-0123456789abcdef", "Zoë", 41750},
                      {"p3-0123456789abcdef", "Çağrı", 23900}, {"p4-0123456789abcdef", "Mateo", 12040},
                      {"p5-0123456789abcdef", "Keiko", 2210},  {"p6-0123456789abcdef", "Olu", 980}};
        for (const auto& p : others) seedPlayer(p.id, p.name, p.gold);
        store().setInt(keys::EnYuksekSkor, 15300);
    });
    typeName("Name Panel", "Lumi");
    shot("leaderboard-name-panel");
    tap("Name Panel/Submit");
    runner_->stepSeconds(3.1);  // the logging-in line has gone, the gold has been sent
    tap("Leaderboard Button");
    shot("leaderboard");
    tap("Leaderboard Panel/Close");

    tap("Leaderboard Button");
    tap("Leaderboard Panel/Close");
    scripted().stop();
    open(scripted().url());  // a service that is not there
    shot("leaderboard-error");
}

}  // namespace
}  // namespace tf::test
