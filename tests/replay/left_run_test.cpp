// A CLASSIC run left from a panel (MENU or PLAY AGAIN on the game-over panel, MENU on the pause
// panel) is kept as it ended: the game's own `--headless --replay` of the kept file prints every
// field of the claim the file holds, so the service's verifier would take it as it stands.
//
// Leaving sets time running while the next scene loads, and the field plays on meanwhile: in this
// run (song 1, seed 5) a tile reaches the miss zone in those frames and the run, lives gone, is
// frozen again when its last frame ends. The loader then sets time running for the next scene,
// which the run never saw.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <string>

#include "app/autoplay.h"
#include "backends/headless/headless_runner.h"
#include "content/tables.h"
#include "platform/core/engine.h"
#include "platform/store/prefs.h"
#include "progress/keys.h"
#include "replay/replay.h"
#include "replay/replay_library.h"
#include "replay/run_recorder.h"
#include "scenes/shared/scenes.h"
#include "songmode/play_mode.h"
#include "support/prefs_test_support.h"
#include "support/songgame_test_support.h"

namespace tf::test {
namespace {

struct LeaveCase {
    const char* name;
    bool gameOver;      // the run ends on the game-over panel; else it is paused mid-run
    const char* leave;  // the button tapped on that panel
    bool endsFrozen;    // the run's last frame leaves time stopped
};

class LeavingARun : public ::testing::TestWithParam<LeaveCase> {};

// "key=value" fields of the last summary line the binary printed.
std::map<std::string, std::string> summaryOf(const std::string& out) {
    std::map<std::string, std::string> fields;
    const auto at = out.rfind("summary:");
    if (at == std::string::npos) return fields;
    const std::string line = out.substr(at, out.find('\n', at) - at);
    const std::regex field(R"((\w+)=(\S+))");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), field); it != std::sregex_iterator(); ++it)
        fields[(*it)[1]] = (*it)[2];
    return fields;
}

std::string replayedByTheBinary(const std::string& file) {
    std::string cmd = std::string(TILEFALL_BINARY) + " --headless --replay '" + file + "'";
    if (const char* cache = std::getenv("TILEFALL_TEST_CACHE")) cmd += std::string(" --cache-dir ") + cache;
    cmd += " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    while (fgets(buf.data(), int(buf.size()), p)) out += buf.data();
    EXPECT_EQ(pclose(p), 0) << out;
    return out;
}

TEST_P(LeavingARun, TheKeptRunReplaysToItsOwnClaim) {
    const LeaveCase& c = GetParam();
    PrefsTempDir folder;
    SongGame::chooseLikeTheSongMenu();
    SelectMusicController::musicListValue = 1;
    SelectMusicController::rpm = content::songs()[1].rpm;
    replay::RunRecorder recorder(folder.path());
    HeadlessOptions options;
    options.seed = 5;
    options.mixAudio = false;
    auto playing = std::make_unique<HeadlessRunner>(options);
    HeadlessRunner& runner = *playing;
    Engine& engine = runner.engine();
    engine.setWatcher(&recorder);
    engine.prefs().setInt(keys::ReadyTutorials, 1);
    songmode::choosePlayMode(engine.prefs(), songmode::PlayMode::Classic);
    runner.loadScene(kSongGameScene);
    auto object = [&](const char* name) -> GameObject& {
        GameObject* o = findObject(engine.scene(), name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    };

    // The bot plays a while; then the tiles fall by to the game over, or the player pauses.
    app::AutoplayBot bot(1, 3);
    for (int f = 0; f < 60 * 3; ++f) {
        bot.beforeFrame(runner);
        runner.step();
    }
    if (c.gameOver) {
        for (int f = 0; f < 60 * 60 && !object("Game Over Panel").activeInHierarchy(); ++f) runner.step();
        ASSERT_TRUE(object("Game Over Panel").activeInHierarchy());
    } else {
        runner.tap(object("Pause Button"));
        ASSERT_TRUE(object("Pause Panel").activeInHierarchy());
    }
    runner.step(20);
    ASSERT_GT(replay::currentResult(engine).score, 0);
    runner.tap(object(c.leave));
    for (int f = 0; f < 120 && !recorder.last(); ++f) runner.step();
    const auto kept = replay::ReplayLibrary(folder.path()).recent();
    ASSERT_EQ(kept.size(), 1u) << "the run left is kept";
    engine.setWatcher(nullptr);
    playing.reset();

    std::string why;
    const auto run = replay::readFile(kept.front().string(), why);
    ASSERT_TRUE(run) << why;
    const replay::Result& claim = run->claim;
    auto played = summaryOf(replayedByTheBinary(kept.front().string()));
    ASSERT_FALSE(played.empty());
    char gameSeconds[32];
    std::snprintf(gameSeconds, sizeof gameSeconds, "%.3f", claim.gameSeconds);
    const std::map<std::string, std::string> claimed{
        {"frames", std::to_string(claim.frames)}, {"hits", std::to_string(claim.hits)},
        {"misses", std::to_string(claim.misses)}, {"score", std::to_string(claim.score)},
        {"lives", std::to_string(claim.lives)},   {"game_over", claim.gameOver ? "1" : "0"},
        {"paused", claim.paused ? "1" : "0"},     {"game_seconds", gameSeconds}};
    for (const auto& [field, value] : claimed) EXPECT_EQ(played[field], value) << field;
    EXPECT_EQ(claim.gameOver, c.gameOver);
    EXPECT_EQ(claim.paused, c.endsFrozen) << "the state the run's last frame left";
}

INSTANTIATE_TEST_SUITE_P(Panels, LeavingARun,
                         ::testing::Values(LeaveCase{"MenuFromTheGameOverPanel", true, "Home", true},
                                           LeaveCase{"PlayAgainFromTheGameOverPanel", true, "Play Again",
                                                     true},
                                           LeaveCase{"MenuFromThePausePanel", false, "Menu", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tf::test
