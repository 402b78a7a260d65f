// The song game's advert continue, end to end: the game-over panel's advert button, the advert on
// screen with time frozen, the close button after its countdown, and the run going on; and how
// loads fail and are retried when the advert service is unreachable, has no fill or stalls.
#include "melody/move_control.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "progress/warning_panel_controller.h"
#include "support/advert_test_support.h"
#include "support/desktop_test_support.h"
#include "support/menu_test_support.h"
#include "support/songgame_test_support.h"

namespace tf::test {
namespace {

bool shown(SongGame& game, const char* name) { return game.object(name).activeInHierarchy(); }

class GameAdverts : public SongGameTest {
protected:
    HouseAdverts service;
    SongGame::Start start() {
        SongGame::Start s;
        s.backend = &service;
        return s;
    }
};

TEST_F(GameAdverts, AdvertContinueGivesThreeLivesClearsTheFieldAndHidesThePanel) {
    struct Case {
        float speed, after;
    };
    for (const Case c : {Case{4.0f, 3.5f}, Case{3.9f, 3.9f}, Case{6.0f, 5.5f}}) {
        SCOPED_TRACE(c.speed);
        SongGame::chooseLikeTheSongMenu();
        SongGame game(start());
        setCountIn(game.prefs(), false);  // time runs at the close: the count-in has its own test
        game.runner().stepSeconds(2.5);   // the first advert has loaded, tiles are falling
        game.loseAllLives();
        ASSERT_TRUE(game.gameOverShown());
        MoveControl::speed = c.speed;
        const auto fetchesBefore = service.requests.size();

        game.tap("Continue Advert");
        ASSERT_TRUE(adverts(game.runner()).showing());
        game.runner().step();
        EXPECT_EQ(Time::timeScale(), 0) << "the advert freezes the game";
        // A press before the countdown is over does nothing.
        game.runner().stepSeconds(2);
        EXPECT_FALSE(closeButton(game.runner())->activeInHierarchy());
        game.runner().tap(*findObject(*adverts(game.runner()).overlay(), "Timer"));
        EXPECT_TRUE(adverts(game.runner()).showing());

        watchAndClose(game.runner());
        EXPECT_FALSE(adverts(game.runner()).showing());
        EXPECT_EQ(ScoreManager::comboScore, 3);
        EXPECT_EQ(game.lives(), "3") << "the heart shows the new lives at once";
        EXPECT_FLOAT_EQ(MoveControl::speed, c.after);
        EXPECT_FALSE(game.gameOverShown());
        EXPECT_EQ(Time::timeScale(), 1);
        for (GameObject* t : game.shortTiles()) EXPECT_FALSE(t->activeSelf()) << "a tile of the lost run";
        for (GameObject* t : game.longTiles()) EXPECT_FALSE(t->activeSelf()) << "a tile of the lost run";
        EXPECT_EQ(service.requests.size(), fetchesBefore + 1) << "a new advert is loaded after the close";
        // The run goes on: tiles come back, and the lives have not been touched since.
        game.runner().stepSeconds(1.5);
        EXPECT_EQ(ScoreManager::comboScore, 3);
    }
}

// Every continue goes on as RESUME does: through the 3-2-1 count-in while the setting is on, at
// once while it is off.
TEST_F(GameAdverts, EveryContinueCountsInAsResumeDoes) {
    enum class Way { Advert, Gold };
    for (const Way way : {Way::Advert, Way::Gold})
        for (const bool countIn : {true, false}) {
            SCOPED_TRACE(std::string(way == Way::Advert ? "advert" : "gold") + (countIn ? ", count-in" : ""));
            SongGame::chooseLikeTheSongMenu();
            SongGame game(start());
            setCountIn(game.prefs(), countIn);
            game.prefs().setInt(keys::EnYuksekSkor, 5000);
            game.runner().stepSeconds(2.5);
            game.loseAllLives();
            ASSERT_TRUE(game.gameOverShown());
            if (way == Way::Advert) {
                game.tap("Continue Advert");
                watchAndClose(game.runner());
            } else {
                game.tap("Continue Gold");
            }
            game.runner().step();
            EXPECT_FALSE(game.gameOverShown());
            EXPECT_EQ(shown(game, "Count In"), countIn);
            EXPECT_EQ(Time::timeScale(), countIn ? 0 : 1);
            game.runner().stepSeconds(2.5);  // three beats of 0.8 s
            EXPECT_FALSE(shown(game, "Count In"));
            EXPECT_EQ(Time::timeScale(), 1);
        }
}

// Esc does what the close button does, once it shows; before that, and for the scene under the
// advert, it does nothing.
TEST_F(GameAdverts, EscClosesTheAdvertOnceItsCloseButtonShows) {
    SongGame::chooseLikeTheSongMenu();
    SongGame game(start());
    game.runner().stepSeconds(2.5);
    game.loseAllLives();
    game.tap("Continue Advert");
    ASSERT_TRUE(adverts(game.runner()).showing());
    pressEscape(game.runner());
    EXPECT_TRUE(adverts(game.runner()).showing()) << "the close button is not there yet";
    game.runner().stepSeconds(ads::kCloseAfterSeconds + 0.1);
    ASSERT_TRUE(closeButton(game.runner())->activeInHierarchy());
    pressEscape(game.runner());
    EXPECT_FALSE(adverts(game.runner()).showing());
    EXPECT_EQ(ScoreManager::comboScore, 3) << "closed as by its button: the run goes on";
    EXPECT_FALSE(game.gameOverShown());
    EXPECT_TRUE(shown(game, "Count In"));
    EXPECT_FALSE(shown(game, "Pause Panel")) << "the Esc was the advert's, not the game's";
}

TEST_F(GameAdverts, NothingLoadedWarnsAndLoadsAnewThenASecondPressShowsIt) {
    service.mode = HouseAdverts::Mode::NoFill;
    SongGame game(start());
    game.runner().stepSeconds(0.5);
    game.loseAllLives();
    const auto before = service.requests.size();
    service.mode = HouseAdverts::Mode::Fill;

    game.tap("Continue Advert");
    EXPECT_FALSE(adverts(game.runner()).showing());
    EXPECT_EQ(WarningPanelController::warningId, 2);
    EXPECT_TRUE(game.object("Warning Panel").activeInHierarchy());
    EXPECT_TRUE(game.gameOverShown());
    // The new load waits out the retry delay of the failures before it, then succeeds.
    game.runner().stepSeconds(ads::kLongestRetrySeconds);
    EXPECT_GT(service.requests.size(), before);
    game.runner().tap(*findNamed(game.scene(), "Close", &game.object("Warning Panel")));
    game.tap("Continue Advert");
    EXPECT_TRUE(adverts(game.runner()).showing());
}

// However the load fails, the game goes on, the button warns, and the fetches space out: 1 s,
// 2 s, 4 s, ... after each failure (a stalled fetch first takes its 5 s to fail).
TEST_F(GameAdverts, FailedLoadsAreRetriedWithAGrowingDelay) {
    struct Case {
        const char* name;
        HouseAdverts::Mode mode;
        double failsAfter;
    };
    for (const Case c : {Case{"no fill", HouseAdverts::Mode::NoFill, 0},
                         Case{"unreachable", HouseAdverts::Mode::Unreachable, 0},
                         Case{"stalled", HouseAdverts::Mode::Stall, ads::kLoadTimeoutSeconds}}) {
        SCOPED_TRACE(c.name);
        SongGame::chooseLikeTheSongMenu();
        service = HouseAdverts{};
        service.mode = c.mode;
        Log::Capture log;
        SongGame game(start());
        game.runner().stepSeconds(40);
        const auto gaps = service.gaps();
        ASSERT_GE(gaps.size(), 3u);
        double expected = ads::kFirstRetrySeconds;
        for (std::size_t i = 0; i < 3; ++i, expected *= 2)
            EXPECT_NEAR(gaps[i], c.failsAfter + expected, 0.05) << "gap " << i;
        EXPECT_GT(adverts(game.runner()).retryDelay(), 4);

        game.loseAllLives();
        game.tap("Continue Advert");
        EXPECT_FALSE(adverts(game.runner()).showing());
        EXPECT_EQ(WarningPanelController::warningId, 2);
        EXPECT_TRUE(game.object("Warning Panel").activeInHierarchy());
        bool logged = false;
        for (const auto& line : log.lines()) logged |= line.text.find("failed to load") != std::string::npos;
        EXPECT_TRUE(logged);
    }
}

TEST_F(GameAdverts, TheRetryDelayCapsAtAMinuteAndResetsWhenACreativeComes) {
    service.mode = HouseAdverts::Mode::Unreachable;
    SongGame game(start());
    game.runner().stepSeconds(260);  // 1 + 2 + 4 + ... : past the minute cap
    EXPECT_DOUBLE_EQ(adverts(game.runner()).retryDelay(), ads::kLongestRetrySeconds);
    for (double gap : service.gaps()) EXPECT_LE(gap, ads::kLongestRetrySeconds + 0.05);
    service.mode = HouseAdverts::Mode::Fill;
    game.runner().stepSeconds(ads::kLongestRetrySeconds + 1);
    EXPECT_DOUBLE_EQ(adverts(game.runner()).retryDelay(), 0);
}

// A song creative plays its preview over the held game; closing stops it and lets the game's
// own sounds go on.
TEST_F(GameAdverts, ThePreviewPlaysWhileTheAdvertIsUpAndTheSceneAudioComesBack) {
    SongGame game(start());
    game.runner().stepSeconds(1);
    game.loseAllLives();
    Mixer& mixer = game.engine().mixer();
    const int voicesBefore = mixer.voiceCount();
    game.tap("Continue Advert");
    game.runner().step();
    EXPECT_TRUE(mixer.held());
    EXPECT_EQ(mixer.voiceCount(), voicesBefore + 1) << "the creative's preview";
    watchAndClose(game.runner());
    EXPECT_FALSE(mixer.held());
    EXPECT_LE(mixer.voiceCount(), voicesBefore + 1);  // the preview is gone; the click may play
}

}  // namespace
}  // namespace tf::test
