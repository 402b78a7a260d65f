// The adverts against the real game-backend service: the in-process one a fresh install uses, and
// a real tilefall-server process on a loopback port. The advert continue and the menus' rewards
// end to end; a server with no fill, and one that dies, leave the game running with the warning
// and fetches that space out.
#include <unistd.h>

#include "online/menu_ads_controller.h"
#include "platform/core/paths.h"
#include "progress/keys.h"
#include "progress/warning_panel_controller.h"
#include "scenes/shared/scenes.h"
#include "songgame/ready_music_game_controller.h"
#include "songmenu/music_menu_controller.h"
#include "support/advert_test_support.h"
#include "support/menu_test_support.h"
#include "support/online_test_support.h"
#include "support/songgame_test_support.h"

namespace tf::test {
namespace {

// The bool parameter chooses where the adverts come from: false leaves the service inside the
// game's process, true starts a tilefall-server for the test. Tests that need the menus use the
// fixture's own runner, while those that play a song build a local SongGame, which is gone before
// TearDown stops the server.
class AdvertService : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        resetClassWide();
        saved_ = paths::dataDir();
        // The process id keeps parallel test processes apart, and the static counter does the same
        // for tests within one process, so no two share a service file.
        data_ = std::filesystem::temp_directory_path() /
                ("tilefall-ads-" + std::to_string(::getpid()) + "-" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 std::to_string(counter_++));
        std::filesystem::remove_all(data_);
        std::filesystem::create_directories(data_);
        paths::overrideDataDir(data_);  // the in-process service keeps its file here
    }
    void TearDown() override {
        // The order matters: the game goes first because it talks to the server and may hold files
        // in the folder, then the server that was given the folder, and only then is the folder
        // deleted. The error code keeps a failed delete from throwing out of the teardown.
        runner_.reset();
        server_.reset();
        paths::overrideDataDir(saved_);
        std::error_code ec;
        std::filesystem::remove_all(data_, ec);
    }
    bool realServer() const { return GetParam(); }
    // "" for the in-process service, else a fresh tilefall-server's URL.
    std::string serviceUrl(std::vector<std::string> extra = {}) {
        if (!realServer()) return "";
        server_ = std::make_unique<ServerProcess>(data_, std::move(extra));
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value. A failed start is reported together with what the server printed.
        EXPECT_NE(server_->port(), 0) << "tilefall-server did not start: " << server_->output();
        return server_->url();
    }

    void openSongMenu(const std::string& url) {
        HeadlessOptions o;
        o.text = false;
        o.mixAudio = false;
        o.backend.url = url;
        runner_ = std::make_unique<HeadlessRunner>(o);
        // Both flags are stored before the scene loads, so its objects find them already set when
        // they start.
        runner_->engine().prefs().setInt(keys::T4, 1);
        runner_->engine().prefs().setInt(keys::T5, 1);
        runner_->loadScene(kSongMenuScene);
        runner_->step(3);
    }
    // Follows a path such as "Song Row 3/Lock Cover/Play Once" one name at a time, passing the
    // object found so far into the next search. The path needs at least one name. A name that is
    // not found throws, which fails the test with that name instead of dereferencing null.
    GameObject& object(std::string_view path) {
        GameObject* at = nullptr;
        while (!path.empty()) {
            const auto slash = path.find('/');
            at = findNamed(runner_->engine().scene(), path.substr(0, slash), at);
            if (!at) throw std::runtime_error("no object " + std::string(path.substr(0, slash)));
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        }
        return *at;
    }
    void tap(std::string_view path) { runner_->tap(object(path)); }
    bool shown(std::string_view path) { return object(path).activeInHierarchy(); }

    std::unique_ptr<HeadlessRunner> runner_;
    std::unique_ptr<ServerProcess> server_;
    std::filesystem::path data_, saved_;
    static inline int counter_ = 0;
};

TEST_P(AdvertService, TheAdvertContinueGoesOnWithThreeLives) {
    SongGame::Start start;
    start.backendUrl = serviceUrl();
    SongGame game(start);
    // Gives the advert time to be fetched, since the continue button can only show one that has
    // already loaded.
    game.runner().stepSeconds(1);
    game.loseAllLives();
    ASSERT_TRUE(game.gameOverShown());
    game.tap("Continue Advert");
    ASSERT_TRUE(adverts(game.runner()).showing()) << "the service's creative loaded";
    EXPECT_FALSE(adverts(game.runner()).shown()->creative().title.empty());
    watchAndClose(game.runner());
    // The three lives in the test's name are read from comboScore.
    EXPECT_EQ(ScoreManager::comboScore, 3);
    EXPECT_FALSE(game.gameOverShown());
    game.runner().stepSeconds(2.5);  // the count-in
    EXPECT_EQ(Time::timeScale(), 1);
    // In the in-process run server_ is null and there is no request log to read. With a real
    // server, the logged 200 shows that the creative came over HTTP.
    if (server_) {
        EXPECT_NE(server_->output().find("GET /v1/ads/tilefall-house-fullscreen-1 200"), std::string::npos);
    }
}

TEST_P(AdvertService, MenuRewardsComeAgainAndAMusicButtonAdvertStartsTheSongGame) {
    openSongMenu(serviceUrl());
    EXPECT_TRUE(adverts(*runner_).bannerShown());
    tap("Song Row 3/Lock Cover/Play Once");
    watchAndClose(*runner_);
    EXPECT_TRUE(shown("Music Button Panel"));
    EXPECT_EQ(Time::timeScale(), 0);
    runner_->step(2);

    MenuADSController* menu = object("Song Menu").get<MenuADSController>();
    // Makes the next tap on Back bring up an advert rather than leaving it to chance;
    // watchAndClose needs one on screen.
    menu->adsPosibilityCount = 1;
    tap("Back Button");
    watchAndClose(*runner_);
    EXPECT_TRUE(shown("Music Button Panel")) << "the song reward again, after a random advert";
    runner_->step(2);

    tap("Music Button 4/Lock Cover/Play Once");
    watchAndClose(*runner_);
    // The scene change needs some frames to happen before the build index is read.
    runner_->step(10);
    EXPECT_EQ(runner_->engine().scene().buildIndex(), kSongGameScene);
    EXPECT_EQ(ReadyMusicGameController::butonPuanBonus, 2);
    EXPECT_EQ(ReadyMusicGameController::butonDiaPuanBonus, 2);
    EXPECT_FALSE(adverts(*runner_).bannerShown()) << "no banner over the play field";
}

INSTANTIATE_TEST_SUITE_P(InProcessAndServer, AdvertService, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "TilefallServer" : "InProcess"; });

// The real times at which the advert service started fetches during `seconds`.
std::vector<double> fetchTimes(HeadlessRunner& r, double seconds) {
    std::vector<double> at;
    // Starts from the current count, so fetches made before the call are left out.
    int seen = adverts(r).fetchesStarted();
    // Assumes 60 frames a second: 16 seconds is 960 steps.
    for (int i = 0; i < int(seconds * 60); ++i) {
        r.step();
        // Adds one entry per fetch, so two that start in the same frame are both recorded, with
        // equal times.
        for (; seen < adverts(r).fetchesStarted(); ++seen) at.push_back(r.engine().realTime());
    }
    return at;
}

// A suite of its own, so that it can be instantiated with true alone: its test kills server_,
// which exists only for a real server.
class AdvertServiceFailures : public AdvertService {};

TEST_P(AdvertServiceFailures, NoFillAndADeadServerWarnAndSpaceTheirFetchesOut) {
    SongGame::Start start;
    start.backendUrl = serviceUrl({"--ad-fill-rate", "0"});
    SongGame game(start);
    // With gaps of d, 2d and 4d the first four fetches span 7d, so they fit in 16 seconds only if
    // d is below about 2.3 seconds.
    auto at = fetchTimes(game.runner(), 16);
    ASSERT_GE(at.size(), 4u);
    EXPECT_NEAR(at[2] - at[1], 2 * (at[1] - at[0]), 0.1) << "each wait doubles the one before";
    EXPECT_NEAR(at[3] - at[2], 2 * (at[2] - at[1]), 0.1);
    game.loseAllLives();
    game.tap("Continue Advert");
    EXPECT_FALSE(adverts(game.runner()).showing());
    EXPECT_EQ(WarningPanelController::warningId, 2);
    EXPECT_TRUE(game.object("Warning Panel").activeInHierarchy());

    // The failure now changes from an answer without an advert to no server at all. The gaps must
    // stay long, which shows that the new kind of failure does not start the waits over.
    server_->kill();
    at = fetchTimes(game.runner(), 70);
    ASSERT_GE(at.size(), 2u);
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], 8 - 0.1) << "still spaced out";
    EXPECT_GE(adverts(game.runner()).retryDelay(), 16);
    game.tap("Continue Advert");
    EXPECT_FALSE(adverts(game.runner()).showing());
    EXPECT_EQ(WarningPanelController::warningId, 2);
}

INSTANTIATE_TEST_SUITE_P(Server, AdvertServiceFailures, ::testing::Values(true),
                         [](const auto&) { return "TilefallServer"; });

}  // namespace
}  // namespace tf::test

namespace tf::test {
namespace {

// After the main menu has logged the player in, the game's requests carry the session ticket; an
// advert request carries its unit and nothing else.
TEST(AdvertRequests, CarryTheUnitAndNothingAboutThePlayer) {
    resetClassWide();
    const auto saved = paths::dataDir();
    const auto data =
        std::filesystem::temp_directory_path() / ("tilefall-ads-req-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    paths::overrideDataDir(data);
    {
        // This inner scope ends the runner and the server before the data folder is restored and
        // deleted below.
        ScriptedServer server;
        server.answer("/v1/login", 200,
                      R"({"player_id": "p1", "session_ticket": "secret-ticket", "created": false,)"
                      R"( "profile": {"display_name": "Tester"}})");
        server.answer("/v1/statistics", 200, "{}");
        std::mutex m;
        std::vector<std::string> statisticAuth, advertAuth, advertPaths;
        server.on("/v1/statistics", [&](const httplib::Request& req, httplib::Response& res) {
            // Handlers run on the server's threads while the test reads the same vectors, so both
            // sides take the mutex.
            std::lock_guard lock(m);
            statisticAuth.push_back(req.get_header_value("Authorization"));
            res.set_content("{}", "application/json");
        });
        const std::string creative =
            R"({"creative": {"id": "melody-maker", "kind": "melody", "target": 0, "title": "Melody maker", "text": "Write a tune."}})";
        for (const char* unit : {"/v1/ads/tilefall-house-fullscreen-1", "/v1/ads/tilefall-house-banner-1"})
            server.on(unit, [&, creative](const httplib::Request& req, httplib::Response& res) {
                std::lock_guard lock(m);
                // Joined into one string that is empty only if all three parts are: a request with
                // the ticket would record "Bearer secret-ticket".
                advertAuth.push_back(req.get_header_value("Authorization") + req.get_header_value("Cookie") +
                                     req.body);
                // The path comes without its query, so a "?" is added to mark a request that had
                // parameters.
                advertPaths.push_back(req.path + (req.params.empty() ? "" : "?"));
                res.set_content(creative, "application/json");
            });

        HeadlessOptions o;
        o.text = false;
        o.mixAudio = false;
        o.backend.url = server.url();
        HeadlessRunner runner(o);
        runner.engine().prefs().setInt(keys::TSplash, 1);
        runner.loadScene(kMainMenuScene);
        // Long enough for the log-in and the statistics call after it, so the ticket is already
        // held when the song menu asks for adverts.
        runner.stepSeconds(3.5);
        runner.loadScene(kSongMenuScene);
        runner.step(3);
        EXPECT_TRUE(adverts(runner).bannerShown());

        std::lock_guard lock(m);
        ASSERT_FALSE(statisticAuth.empty()) << "the main menu sent the gold";
        // The control for the checks below: the client does send the ticket on other calls, so its
        // absence from advert requests means something.
        EXPECT_EQ(statisticAuth[0], "Bearer secret-ticket");
        // Stops here on any other count, because the loops below would pass on empty lists.
        ASSERT_EQ(advertPaths.size(), 2u);
        for (const std::string& p : advertPaths) EXPECT_EQ(p.find('?'), std::string::npos) << p;
        for (const std::string& a : advertAuth) EXPECT_EQ(a, "") << "an advert request names the player";
    }
    paths::overrideDataDir(saved);
    std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace tf::test
