// A new best of a song, played to its results panel as a player plays it, goes to the song's board
// with its replay: the panel says "verifying..." until a real tilefall-verify has played the run
// again, then the player's place; offline, it says so; a run that is no new best sends nothing; with
// no verifier the game stops asking after a bounded number of tries. The best stays on the device
// whichever way it went. CLASSIC does the same from its game-over panel, again after a continue that
// ends higher; a WATCH while the panel is asking leaves it asking.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "backends/headless/headless_runner.h"
#include "content/tables.h"
#include "platform/core/engine.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"
#include "progress/keys.h"
#include "replay/board_place_line.h"
#include "replay/run_recorder.h"
#include "results/best_results.h"
#include "scenes/shared/scenes.h"
#include "score_store.h"
#include "songmode/play_mode.h"
#include "support/online_test_support.h"
#include "support/prefs_test_support.h"
#include "support/songgame_test_support.h"

namespace tf::test {
namespace {

namespace fs = std::filesystem;

enum class Service { InProcess, RealServer, NothingListening };

struct SendCase {
    const char* name;
    Service service;
    bool beatsTheBest;            // false: a best far above any run is kept already
    const char* afterRun;         // the board line once the run's panel is up: "" says nothing was sent
    const char* decided;          // the line once a verifier has decided; "" when none runs
    const char* unanswered = "";  // with no verifier, the line once the game has stopped asking
};

class SendingTheBest : public ::testing::TestWithParam<SendCase> {};

// A loopback port with nothing listening on it: bound for a moment, never listened on.
int portNothingListensOn() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), n), 0);
    EXPECT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n), 0);
    ::close(s);
    return ntohs(a.sin_port);
}

// The verifier as it is deployed, on the store the service keeps: every pending score decided.
void verifyEverything(const fs::path& store) {
    std::string cmd = std::string(TILEFALL_VERIFY_BINARY) + " --once --store sqlite:" + store.string();
    if (const char* cache = std::getenv("TILEFALL_TEST_CACHE")) cmd += std::string(" --cache-dir ") + cache;
    cmd += " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

TEST_P(SendingTheBest, TheResultsPanelSaysWhereTheNewBestStands) {
    const SendCase& c = GetParam();
    PrefsTempDir folder;
    std::optional<ServerProcess> server;
    fs::path store = folder.path() / "backend.sqlite";
    HeadlessOptions options;
    options.seed = 5;
    options.mixAudio = true;  // SONG mode's tiles run on the music's clock
    options.backend.storeFile = store;
    if (c.service == Service::RealServer) {
        server.emplace(folder.path());
        ASSERT_NE(server->port(), 0) << server->output();
        options.backend.url = server->url();
        store = folder.path() / "server.sqlite";
    } else if (c.service == Service::NothingListening) {
        options.backend.url = "http://127.0.0.1:" + std::to_string(portNothingListensOn());
    }

    SongGame::chooseLikeTheSongMenu();
    const int song = 2;
    SelectMusicController::musicListValue = song;
    SelectMusicController::rpm = content::songs()[song].rpm;
    replay::RunRecorder recorder(folder.path() / "replays-kept");
    HeadlessRunner runner(options);
    Engine& engine = runner.engine();
    engine.setWatcher(&recorder);
    Prefs& prefs = engine.prefs();
    prefs.setInt(keys::ReadyTutorials, 1);
    songmode::choosePlayMode(prefs, songmode::PlayMode::Song);
    const results::SongResult kept{c.beatsTheBest ? 0 : 1 << 30, 3};
    if (!c.beatsTheBest) results::keepBest(prefs, song, songmode::PlayMode::Song, kept);
    runner.loadScene(kSongGameScene);
    auto shown = [&](const char* name) -> GameObject& {
        GameObject* o = findObject(engine.scene(), name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    };

    app::AutoplayBot bot(1, 3);
    for (int f = 0; f < 60 * 240 && !shown("Results Panel").activeInHierarchy(); ++f) {
        bot.beforeFrame(runner);
        runner.step();
    }
    ASSERT_TRUE(shown("Results Panel").activeInHierarchy());
    const int runScore = replay::currentResult(engine).score;
    ASSERT_GT(runScore, 0);
    ui::Text& line = *shown("Results Board Place").get<ui::Text>();
    // The log-in and the sending answer within a frame each here (headless runs wait for answers).
    runner.step(10);
    EXPECT_EQ(line.text, c.afterRun);
    // No verifier yet: however long the panel stays up, the score is not on a board.
    runner.step(60 * 5);
    EXPECT_EQ(line.text, c.afterRun);

    if (!*c.decided) {
        // Past every ask the game makes, the line says where things were left, and stays.
        const int asking =
            int(replay::BoardPlaceLine::kStateAsks * replay::BoardPlaceLine::kSecondsBetweenAsks * 60);
        runner.step(asking + 60);
        EXPECT_EQ(line.text, *c.unanswered ? c.unanswered : c.afterRun);
    } else {
        verifyEverything(store);
        for (int f = 0; f < 60 * 10 && line.text == c.afterRun; ++f) runner.step();
        EXPECT_EQ(line.text, c.decided);
    }
    // A service never reached has no store at all, so no board.
    std::vector<server::SongBoardEntry> board;
    if (fs::exists(store))
        board = server::openScoreStore("sqlite:" + store.string())->top(std::to_string(song), "song", 10);
    if (*c.decided) {
        ASSERT_EQ(board.size(), 1u);
        EXPECT_EQ(board[0].score, runScore) << "the run the panel showed";
    } else {
        EXPECT_TRUE(board.empty());
    }
    const results::SongResult best = results::bestResult(prefs, song, songmode::PlayMode::Song);
    EXPECT_EQ(best.score, c.beatsTheBest ? runScore : kept.score) << "the best stays on the device";
}

INSTANTIATE_TEST_SUITE_P(
    Boards, SendingTheBest,
    ::testing::Values(SendCase{"InProcessServiceVerifiesAndPlaces", Service::InProcess, true, "verifying...",
                               "#1 ON THIS SONG'S BOARD"},
                      SendCase{"RealServerVerifiesAndPlaces", Service::RealServer, true, "verifying...",
                               "#1 ON THIS SONG'S BOARD"},
                      SendCase{"OfflineSaysSoAndKeepsTheBest", Service::NothingListening, true,
                               "OFFLINE: THE BEST IS KEPT ON THIS DEVICE", ""},
                      SendCase{"NoNewBestSendsNothing", Service::InProcess, false, "", ""},
                      SendCase{"NoVerifierLeavesItVerifyingAfterBoundedAsks", Service::InProcess, true,
                               "verifying...", "", "STILL VERIFYING: SEE THE SONG BOARD LATER"}),
    [](const auto& info) { return std::string(info.param.name); });

// A CLASSIC run in the song game, set up as the song menu leaves it, on a service of the case's kind.
class ClassicGame {
public:
    static constexpr int kSong = 1;

    explicit ClassicGame(Service service) {
        store_ = folder_.path() / "backend.sqlite";
        HeadlessOptions options;
        options.seed = 5;
        options.mixAudio = false;  // CLASSIC's tiles never wait on the music
        options.backend.storeFile = store_;
        if (service == Service::RealServer) {
            server_.emplace(folder_.path());
            EXPECT_NE(server_->port(), 0) << server_->output();
            options.backend.url = server_->url();
            store_ = folder_.path() / "server.sqlite";
        } else if (service == Service::NothingListening) {
            options.backend.url = "http://127.0.0.1:" + std::to_string(portNothingListensOn());
        }
        SongGame::chooseLikeTheSongMenu();
        SelectMusicController::musicListValue = kSong;
        SelectMusicController::rpm = content::songs()[kSong].rpm;
        recorder_ = std::make_unique<replay::RunRecorder>(folder_.path() / "replays-kept");
        runner_ = std::make_unique<HeadlessRunner>(options);
        engine().setWatcher(recorder_.get());
        prefs().setInt(keys::ReadyTutorials, 1);
        prefs().setInt(keys::EnYuksekSkor, 5000);  // enough for a continue
        songmode::choosePlayMode(prefs(), songmode::PlayMode::Classic);
    }
    ~ClassicGame() { engine().setWatcher(nullptr); }

    HeadlessRunner& runner() { return *runner_; }
    Engine& engine() { return runner_->engine(); }
    Prefs& prefs() { return engine().prefs(); }
    const fs::path& store() const { return store_; }
    GameObject& shown(const char* name) {
        GameObject* o = findObject(engine().scene(), name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    ui::Text& line() { return *shown("Board Place").get<ui::Text>(); }

    // The bot plays a few seconds (a continue counts in first), then the tiles fall by until the
    // game is over.
    void playToGameOver(std::uint32_t botSeed, int botSeconds = 3) {
        app::AutoplayBot bot(1, botSeed);
        for (int f = 0; f < 60 * botSeconds; ++f) {
            bot.beforeFrame(*runner_);
            runner_->step();
        }
        for (int f = 0; f < 60 * 60 && !shown("Game Over Panel").activeInHierarchy(); ++f) runner_->step();
        ASSERT_TRUE(shown("Game Over Panel").activeInHierarchy());
    }
    // Steps until the line says something else than `now`, for as long as a verdict may take here.
    void stepWhileItSays(const std::string& now) {
        for (int f = 0; f < 60 * 10 && line().text == now; ++f) runner_->step();
    }
    std::vector<server::SongBoardEntry> board() {
        if (!fs::exists(store_)) return {};  // a service never reached has no store at all
        return server::openScoreStore("sqlite:" + store_.string())->top(std::to_string(kSong), "classic", 10);
    }
    server::ScoreCounts counts() {
        if (!fs::exists(store_)) return {};
        return server::openScoreStore("sqlite:" + store_.string())->counts();
    }

private:
    PrefsTempDir folder_;
    std::optional<ServerProcess> server_;
    fs::path store_;
    std::unique_ptr<replay::RunRecorder> recorder_;
    std::unique_ptr<HeadlessRunner> runner_;
};

struct ClassicCase {
    const char* name;
    Service service;
    bool beatsTheBest;     // false: a best far above any run is kept already
    bool continuesHigher;  // after the verdict, a gold continue played on to a higher game over
    const char* afterRun;  // the board line once the game-over panel is up: "" says nothing was sent
    const char* decided;   // the line once a verifier has decided; "" when there is nothing to decide
};

class SendingTheClassicBest : public ::testing::TestWithParam<ClassicCase> {};

TEST_P(SendingTheClassicBest, TheGameOverPanelSaysWhereTheNewBestStands) {
    const ClassicCase& c = GetParam();
    ClassicGame game(c.service);
    const results::SongResult kept{c.beatsTheBest ? 0 : 1 << 30, 0};
    if (!c.beatsTheBest)
        results::keepBest(game.prefs(), ClassicGame::kSong, songmode::PlayMode::Classic, kept);
    game.runner().loadScene(kSongGameScene);
    ASSERT_NO_FATAL_FAILURE(game.playToGameOver(3));
    int runScore = replay::currentResult(game.engine()).score;
    ASSERT_GT(runScore, 0);
    // The log-in and the sending answer within a frame each here (headless runs wait for answers).
    game.runner().step(10);
    EXPECT_EQ(game.line().text, c.afterRun);
    // No verifier yet: however long the panel stays up, the score is not on a board.
    game.runner().step(60 * 5);
    EXPECT_EQ(game.line().text, c.afterRun);
    if (*c.decided) {
        verifyEverything(game.store());
        game.stepWhileItSays(c.afterRun);
        EXPECT_EQ(game.line().text, c.decided);
    }
    int sent = *c.decided ? 1 : 0;

    if (c.continuesHigher) {
        game.runner().tap(game.shown("Continue Gold"));
        ASSERT_FALSE(game.shown("Game Over Panel").activeInHierarchy());
        ASSERT_NO_FATAL_FAILURE(game.playToGameOver(4, 8));
        const int higher = replay::currentResult(game.engine()).score;
        ASSERT_GT(higher, runScore) << "the bot scores again after the continue";
        runScore = higher;
        game.runner().step(10);
        EXPECT_EQ(game.line().text, "verifying...") << "the higher score is sent in its turn";
        verifyEverything(game.store());
        game.stepWhileItSays("verifying...");
        EXPECT_EQ(game.line().text, c.decided);
        ++sent;
    }

    const auto board = game.board();
    if (*c.decided) {
        ASSERT_EQ(board.size(), 1u);
        EXPECT_EQ(board[0].score, runScore) << "the run the panel showed last";
    } else {
        EXPECT_TRUE(board.empty());
    }
    const server::ScoreCounts counts = game.counts();
    EXPECT_EQ(counts.accepted, sent) << "each game over above the best sent once, and taken";
    EXPECT_EQ(counts.refused + counts.pending, 0);
    const results::SongResult best =
        results::bestResult(game.prefs(), ClassicGame::kSong, songmode::PlayMode::Classic);
    EXPECT_EQ(best.score, c.beatsTheBest ? runScore : kept.score) << "the best stays on the device";
}

INSTANTIATE_TEST_SUITE_P(
    Boards, SendingTheClassicBest,
    ::testing::Values(ClassicCase{"InProcessServiceVerifiesAndPlaces", Service::InProcess, true, false,
                                  "verifying...", "#1 ON THIS SONG'S BOARD"},
                      ClassicCase{"RealServerVerifiesAndPlaces", Service::RealServer, true, false,
                                  "verifying...", "#1 ON THIS SONG'S BOARD"},
                      ClassicCase{"AHigherGameOverAfterAContinueSendsAgain", Service::InProcess, true, true,
                                  "verifying...", "#1 ON THIS SONG'S BOARD"},
                      ClassicCase{"OfflineSaysSoAndKeepsTheBest", Service::NothingListening, true, false,
                                  "OFFLINE: THE BEST IS KEPT ON THIS DEVICE", ""},
                      ClassicCase{"NoNewBestSendsNothing", Service::InProcess, false, false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// WATCH tapped while the panel is still asking where the best stands: the watch plays the run
// again (sending nothing of its own), the panel comes back saying what it said, and the asking
// goes on to the place once a verifier has decided.
TEST(WatchingWhileAsking, ThePanelGoesOnAskingAfterTheWatch) {
    ClassicGame game(Service::InProcess);
    game.runner().loadScene(kSongGameScene);
    ASSERT_NO_FATAL_FAILURE(game.playToGameOver(3));
    game.runner().step(10);
    ASSERT_EQ(game.line().text, "verifying...");

    game.runner().tap(game.shown("Watch"));
    ASSERT_NE(game.engine().standIn(), nullptr);
    for (int f = 0; f < 60 * 60 && game.engine().standIn(); ++f) game.runner().step();
    ASSERT_EQ(game.engine().standIn(), nullptr) << "the watch ended";
    EXPECT_EQ(game.line().text, "verifying...") << "the panel as the player left it";
    EXPECT_EQ(game.counts().pending, 1) << "the watch sent nothing of its own";

    verifyEverything(game.store());
    game.stepWhileItSays("verifying...");
    EXPECT_EQ(game.line().text, "#1 ON THIS SONG'S BOARD");
    EXPECT_EQ(game.counts().accepted, 1);
}

}  // namespace
}  // namespace tf::test
