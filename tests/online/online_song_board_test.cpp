// The song board as a player meets it: a SONG-mode run played to its results panel, its new best
// verified by a real tilefall-verify, then BOARD: the best verified scores in order (ties to
// whoever reached the score first), the player's own row in cyan (by account, not by name), the
// player's place below the top rows when it is further down; offline, the panel says so; and it
// always closes back to the results panel as it was. Watching the run afterwards asks the service
// nothing, though the watched run opens the board again where the player did. The game-over panel
// and the song list open the board of their song and way to play, and a board the service will
// not give says why in words for the player.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "backends/headless/headless_runner.h"
#include "content/tables.h"
#include "online/song_board.h"
#include "platform/core/engine.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"
#include "progress/balance.h"
#include "progress/keys.h"
#include "replay/run_recorder.h"
#include "scenes/shared/scenes.h"
#include "songmode/play_mode.h"
#include "support/menu_test_support.h"
#include "support/online_test_support.h"
#include "support/prefs_test_support.h"
#include "support/song_board_test_support.h"
#include "support/songgame_test_support.h"

namespace tf::test {
namespace {

namespace fs = std::filesystem;

enum class Service { InProcess, RealServer, NothingListening };

// Rows as the panel shows them: "rank name score", a "*" after the name of a row in cyan, "..."
// for the gap above the player's place; "RUN" stands for the run's own score.
struct BoardCase {
    const char* name;
    Service service;
    std::vector<Rival> rivals;  // on the board before the run, in the order they reached it
    std::vector<std::string> rows;
    const char* notice = "";  // the notice's title when there are no rows
    bool watchAfterwards = false;
    bool verifierRuns = true;  // false: the run's best stays pending, off the board
};

class SongBoardPanel : public ::testing::TestWithParam<BoardCase> {};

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

bool cyan(const ui::Text& t) { return t.color.r == 0 && t.color.g == 1 && t.color.b == 1; }

std::vector<std::string> rowsShown(SongBoard& board) {
    std::vector<std::string> out;
    GameObject& parent = *board.rowsParent;
    for (int i = 0; i < parent.childCount(); ++i) {
        GameObject& row = *parent.child(i);
        if (row.destroyed() || !row.activeInHierarchy()) continue;
        GameObject* rank = row.findChild("Rank");
        if (!rank) {
            out.push_back("...");
            continue;
        }
        const ui::Text& name = *row.findChild("Name")->get<ui::Text>();
        const ui::Text& score = *row.findChild("Score")->get<ui::Text>();
        const bool mine = cyan(*rank->get<ui::Text>());
        EXPECT_EQ(mine, cyan(name)) << "the whole row is the player's, or none of it";
        EXPECT_EQ(mine, cyan(score)) << "the whole row is the player's, or none of it";
        out.push_back(rank->get<ui::Text>()->text + " " + name.text + (mine ? "*" : "") + " " + score.text);
    }
    return out;
}

TEST_P(SongBoardPanel, OpensFromTheResultsPanelAndClosesBackToIt) {
    const BoardCase& c = GetParam();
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
    auto sent = std::make_unique<RecordingBackend>(engine.connectBackend());
    RecordingBackend& requests = *sent;
    engine.setBackend(std::move(sent));
    engine.setWatcher(&recorder);
    Prefs& prefs = engine.prefs();
    prefs.setInt(keys::ReadyTutorials, 1);
    songmode::choosePlayMode(prefs, songmode::PlayMode::Song);
    if (c.service != Service::NothingListening) {
        seedRivals(runner, store, song, c.rivals);
        nameThisDevice(runner, "Tester");
    }
    runner.loadScene(kSongGameScene);
    auto shown = [&](const char* name) -> GameObject& {
        GameObject* o = findObject(engine.scene(), name);
        if (!o) throw std::runtime_error(std::string("no object ") + name);
        return *o;
    };

    app::AutoplayBot bot(1, 3);
    for (int f = 0; f < 60 * 240 && !shown("Results Panel").activeInHierarchy(); ++f) {
        bot.beforeFrame(runner);
        runner.step();
    }
    ASSERT_TRUE(shown("Results Panel").activeInHierarchy());
    const int runScore = replay::currentResult(engine).score;
    ASSERT_GT(runScore, 5) << "the rivals' scores are set around it";
    ui::Text& place = *shown("Results Board Place").get<ui::Text>();
    runner.step(10);
    if (c.service != Service::NothingListening && c.verifierRuns) {
        verifyEverything(store);
        for (int f = 0; f < 60 * 10 && place.text == "verifying..."; ++f) runner.step();
        ASSERT_NE(place.text.find("ON THIS SONG'S BOARD"), std::string::npos) << place.text;
    }
    const std::string placeBefore = place.text;

    runner.tap(shown("Results Board"));
    runner.step(5);
    GameObject& panel = shown("Song Board Panel");
    SongBoard& board = *panel.get<SongBoard>();
    ASSERT_TRUE(panel.activeInHierarchy());
    std::vector<std::string> expected;
    for (std::string row : c.rows) {
        if (const auto at = row.find("RUN"); at != std::string::npos)
            row.replace(at, 3, balanceText(runScore));
        expected.push_back(row);
    }
    EXPECT_EQ(rowsShown(board), expected);
    EXPECT_EQ(board.notice->activeInHierarchy(), *c.notice != 0);
    if (*c.notice) EXPECT_EQ(board.noticeTitle->text, c.notice);
    EXPECT_NE(board.subtitleText->text.find(content::songs()[song].title), std::string::npos);

    runner.tap(shown("Song Board Close"));
    runner.step(2);
    EXPECT_FALSE(panel.activeInHierarchy());
    EXPECT_TRUE(shown("Results Panel").activeInHierarchy()) << "back to the panel as it was";
    EXPECT_EQ(place.text, placeBefore);

    if (c.watchAfterwards) {
        const int boardAsks = requests.count("/v1/leaderboard/song");
        const int logIns = requests.count("/v1/login");
        runner.tap(shown("Results Watch"));
        runner.step();
        ASSERT_NE(engine.standIn(), nullptr) << "the run is being watched";
        bool boardSeen = false;
        for (int f = 0; f < 60 * 240 && engine.standIn() && !engine.standIn()->finished(); ++f) {
            runner.step();
            GameObject* again = findObject(engine.scene(), "Song Board Panel");
            boardSeen = boardSeen || (again && again->activeInHierarchy());
        }
        runner.step(5);
        EXPECT_TRUE(boardSeen) << "the watched run opens the board where the player did";
        EXPECT_EQ(requests.count("/v1/leaderboard/song"), boardAsks) << "a replay asks no board";
        EXPECT_EQ(requests.count("/v1/login"), logIns);
        EXPECT_FALSE(shown("Song Board Panel").activeInHierarchy());
        EXPECT_TRUE(shown("Results Panel").activeInHierarchy());
    }
}

// The game-over panel of a CLASSIC run opens the song's CLASSIC board: not its SONG-mode one, and
// not another song's. A player who never chose a name is not a blank row.
TEST(SongBoardPanelOfGameOver, ShowsTheBoardOfTheSongAndWayPlayed) {
    PrefsTempDir folder;
    HeadlessOptions options;
    options.seed = 11;
    options.backend.storeFile = folder.path() / "backend.sqlite";
    SongGame::chooseLikeTheSongMenu();
    replay::RunRecorder recorder({});
    HeadlessRunner runner(options);
    Engine& engine = runner.engine();
    engine.setWatcher(&recorder);
    seedRivals(runner, options.backend.storeFile, 0, {{"Ana", 500}, {"Bob", 400}, {"", 300}}, "classic");
    seedRivals(runner, options.backend.storeFile, 0, {{"Cyd", 900}}, "song");
    seedRivals(runner, options.backend.storeFile, 1, {{"Dee", 800}}, "classic");
    nameThisDevice(runner, "Tester");
    engine.prefs().setInt(keys::ReadyTutorials, 1);
    songmode::choosePlayMode(engine.prefs(), songmode::PlayMode::Classic);
    runner.loadScene(kSongGameScene);
    GameObject& gameOver = *findObject(engine.scene(), "Game Over Panel");
    // Untouched tiles cost the three lives.
    for (int f = 0; f < 60 * 120 && !gameOver.activeInHierarchy(); ++f) runner.step();
    ASSERT_TRUE(gameOver.activeInHierarchy());

    runner.tap(*findObject(engine.scene(), "Board"));
    runner.step(5);
    GameObject& panel = *findObject(engine.scene(), "Song Board Panel");
    SongBoard& board = *panel.get<SongBoard>();
    ASSERT_TRUE(panel.activeInHierarchy());
    EXPECT_EQ(rowsShown(board),
              (std::vector<std::string>{"1 Ana 500", "2 Bob 400", "3 A player with no name 300"}));
    EXPECT_NE(board.subtitleText->text.find("CLASSIC"), std::string::npos) << board.subtitleText->text;
    runner.tap(*findObject(engine.scene(), "Song Board Close"));
    runner.step(2);
    EXPECT_FALSE(panel.activeInHierarchy());
    EXPECT_TRUE(gameOver.activeInHierarchy()) << "back to the panel as it was";
}

// The song list's BOARD on an owned song opens its board for the way chosen above the list at the
// moment of the press; a locked song's lies under its price tag, whose tap is the purchase's.
TEST(SongBoardPanelOfSongMenu, ShowsTheOwnedSongsBoardForTheWayChosen) {
    PrefsTempDir folder;
    HeadlessOptions options;
    options.backend.storeFile = folder.path() / "backend.sqlite";
    resetClassWide();
    replay::RunRecorder recorder({});
    HeadlessRunner runner(options);
    Engine& engine = runner.engine();
    engine.setWatcher(&recorder);
    seedRivals(runner, options.backend.storeFile, 0, {{"Ana", 500}}, "classic");
    seedRivals(runner, options.backend.storeFile, 0, {{"Cyd", 900}, {"Bob", 700}}, "song");
    seedRivals(runner, options.backend.storeFile, 1, {{"Dee", 800}}, "song");
    nameThisDevice(runner, "Tester");
    engine.prefs().setInt(keys::T4, 1);  // the tutorial was seen on an earlier visit
    runner.loadScene(kSongMenuScene);
    runner.step(2);
    auto named = [&](const std::string& path) -> GameObject& {
        GameObject* at = nullptr;
        for (std::string_view rest = path; !rest.empty();) {
            const auto slash = rest.find('/');
            at = findNamed(engine.scene(), rest.substr(0, slash), at);
            if (!at) throw std::runtime_error("no object " + path);
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        }
        return *at;
    };
    GameObject& panel = named("Song Board Panel");
    SongBoard& board = *panel.get<SongBoard>();
    ASSERT_EQ(engine.prefs().getString(keys::med(0)), keys::Acik) << "the first song is everyone's";
    ASSERT_NE(engine.prefs().getString(keys::med(1)), keys::Acik);

    struct Press {
        const char* mode;  // the switch's button pressed first
        std::vector<std::string> rows;
        const char* way;
    };
    for (const Press& p : {Press{"Song Mode Button", {"1 Cyd 900", "2 Bob 700"}, "SONG MODE"},
                           Press{"Classic Mode Button", {"1 Ana 500"}, "CLASSIC"}}) {
        SCOPED_TRACE(p.way);
        runner.tap(named(p.mode));
        runner.step(2);
        runner.tap(named("Song Row 0/Board Button"));
        runner.step(5);
        ASSERT_TRUE(panel.activeInHierarchy());
        EXPECT_EQ(rowsShown(board), p.rows);
        EXPECT_EQ(board.subtitleText->text, content::songs()[0].title + "  \xC2\xB7  " + p.way);
        runner.tap(named("Song Board Close"));
        runner.step(2);
        EXPECT_FALSE(panel.activeInHierarchy());
    }
    runner.tap(named("Song Row 1/Board Button"));
    runner.step(5);
    EXPECT_FALSE(panel.activeInHierarchy()) << "a locked song's board lies under its price tag";
}

// A board the service will not give says why in the player's words when the service wrote some,
// and plainly otherwise: never a bare status or a garbled answer's details.
struct RefusalCase {
    const char* name;
    int status;
    const char* body;
    const char* text;
};

class SongBoardRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SongBoardRefused, SaysWhyAndStillCloses) {
    const RefusalCase& c = GetParam();
    ScriptedServer service;  // outlives the game's client, which lets go of it first
    service.answer("/v1/login", 200, R"({"player_id":"me","session_ticket":"tk-1","profile":{}})");
    service.answer("/v1/leaderboard/song", c.status, c.body);
    HeadlessOptions options;
    options.backend.url = "http://127.0.0.1:" + std::to_string(service.port());
    resetClassWide();
    replay::RunRecorder recorder({});
    HeadlessRunner runner(options);
    Engine& engine = runner.engine();
    engine.setWatcher(&recorder);
    engine.prefs().setInt(keys::T4, 1);
    runner.loadScene(kSongMenuScene);
    runner.step(2);
    GameObject& panel = *findNamed(engine.scene(), "Song Board Panel");
    SongBoard& board = *panel.get<SongBoard>();
    runner.tap(*findNamed(engine.scene(), "Board Button", findNamed(engine.scene(), "Song Row 0")));
    runner.step(5);
    ASSERT_TRUE(panel.activeInHierarchy());
    EXPECT_GE(service.hits("/v1/leaderboard/song"), 1);
    EXPECT_TRUE(rowsShown(board).empty());
    EXPECT_EQ(board.noticeTitle->text, "Board unavailable");
    EXPECT_EQ(board.noticeText->text, c.text);
    runner.tap(*findNamed(engine.scene(), "Song Board Close"));
    runner.step(2);
    EXPECT_FALSE(panel.activeInHierarchy());
}

const char* const kPlainRefusal = "The song board did not answer as it should. Try again later.";

INSTANTIATE_TEST_SUITE_P(
    Answers, SongBoardRefused,
    ::testing::Values(RefusalCase{"TheServicesOwnWords", 503,
                                  R"({"error":{"code":"unavailable","message":"The boards are resting."}})",
                                  "The boards are resting."},
                      RefusalCase{"ABareStatus", 500, "", kPlainRefusal},
                      RefusalCase{"AGarbledAnswer", 200, R"({"entries":[{"position":"first"}]})",
                                  kPlainRefusal}),
    [](const auto& info) { return std::string(info.param.name); });

std::vector<Rival> twelveAheadAndOneBehind() {
    std::vector<Rival> out;
    for (int i = 1; i <= 12; ++i) out.push_back({"Rival " + std::to_string(i), 1'000'100 - i});
    out.push_back({"Zed", 5});
    return out;
}

std::vector<std::string> topTenThenThePlayersPlace() {
    std::vector<std::string> out;
    for (int i = 1; i <= 10; ++i)
        out.push_back(std::to_string(i) + " Rival " + std::to_string(i) + " " + balanceText(1'000'100 - i));
    out.insert(out.end(), {"...", "12 Rival 12 1,000,088", "13 Tester* RUN", "14 Zed 5"});
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Boards, SongBoardPanel,
    ::testing::Values(
        // Bob and Cyd tie, Bob first to reach it; the other Tester is a namesake, not the player.
        BoardCase{"InProcessServiceOrdersTiesAndMarksThePlayer",
                  Service::InProcess,
                  {{"Ana", 1'000'000}, {"Bob", 5}, {"Cyd", 5}, {"Tester", 3}},
                  {"1 Ana 1,000,000", "2 Tester* RUN", "3 Bob 5", "4 Cyd 5", "5 Tester 3"},
                  "",
                  true},
        BoardCase{"RealServerShowsThePlayersPlaceBelowTheTop", Service::RealServer, twelveAheadAndOneBehind(),
                  topTenThenThePlayersPlace()},
        BoardCase{
            "NothingVerifiedYetSaysNoScores", Service::InProcess, {}, {}, "No scores yet", false, false},
        BoardCase{"OfflineSaysSoAndStillCloses", Service::NothingListening, {}, {}, "Connection error!"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tf::test
