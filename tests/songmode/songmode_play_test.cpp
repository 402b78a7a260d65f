// SONG mode played as a player plays it: the real song game scene in the headless runner with its
// music mixed (the chart's clock is the backing's played samples), touched through pointer events
// and the column keys, paused, left, and continued after an advert in the middle of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "app/autoplay.h"
#include "backends/headless/headless_runner.h"
#include "content/tables.h"
#include "platform/audio/audio.h"
#include "platform/core/services.h"
#include "platform/ui/ui.h"
#include "progress/keys.h"
#include "results/best_results.h"
#include "scenes/shared/scenes.h"
#include "songgame/ready_music_game_controller.h"
#include "songmenu/music_menu_controller.h"
#include "songmenu/select_music_controller.h"
#include "songmode/play_mode.h"
#include "songmode/song_mode_player.h"
#include "songmode/song_sounds.h"
#include "support/advert_test_support.h"
#include "support/songgame_test_support.h"
#include "tiles/score_manager.h"

namespace tf::test {
namespace {

using songmode::Judgment;
using songmode::SongModePlayer;

// A touch is judged against the clock as the frame finds it: the bot's touches land within half a
// frame of their note, give or take one block of the mixer.
constexpr double kBotError = 0.5 / 60 + double(Mixer::kBlockFrames) / kAudioRate + 1e-6;

class SongModeGame {
public:
    struct Start {
        int song = 0;
        BackendClient* adverts = nullptr;
        bool countIn = true;
        int audioOffsetMs = 0;
    };
    explicit SongModeGame(Start s) : runner_(options()) {
        resetClassWide();
        SelectMusicController::musicListValue = s.song;
        SelectMusicController::rpm = content::songs()[std::size_t(s.song)].rpm;
        MusicMenuController::selectedMusicValue = 0;
        ReadyMusicGameController::isReadyGame = true;
        ReadyMusicGameController::butonPuanBonus = 1;
        Prefs& store = runner_.engine().prefs();
        store.setInt(keys::ReadyTutorials, 1);
        store.setInt(keys::settings::countIn, s.countIn ? 1 : 0);
        store.setInt(keys::settings::audioOffset, s.audioOffsetMs);
        songmode::choosePlayMode(store, songmode::PlayMode::Song);
        runner_.engine().ads().setBackend(s.adverts);
        runner_.loadScene(kSongGameScene);
    }

    HeadlessRunner& runner() { return runner_; }
    Scene& scene() { return runner_.engine().scene(); }
    SongModePlayer& player() {
        GameObject* o = findObject(scene(), "Song Mode");
        EXPECT_NE(o, nullptr) << "no SONG mode in the song game";
        return *o->get<SongModePlayer>();
    }
    GameObject& object(std::string_view name) {
        GameObject* o = findObject(scene(), name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    void tap(std::string_view name) { runner_.tap(object(name)); }

    // Every tile on the field stands where the chart's clock put it in the last frame (the clock
    // as the frame found it, before its music was mixed): its lower edge speed x time to its note
    // above the hit line.
    void expectTilesOnTheirNotes(double now) {
        SongModePlayer& p = player();
        for (const auto& t : p.tilesInPlay()) {
            if (t.held) continue;
            const double want = p.hitLineY + (p.chart.tiles[std::size_t(t.tile)].seconds - now) * p.speed;
            EXPECT_NEAR(t.rect.y, want, 1e-3) << "tile " << t.tile << " at chart time " << now;
        }
    }

    // The bot plays (or stands by) for a while, checking the field every frame.
    void play(app::AutoplayBot* bot, double seconds) {
        for (int f = 0; f < int(std::lround(seconds * 60)); ++f) {
            if (bot) bot->beforeFrame(runner_);
            const double now = player().chartSeconds();
            runner_.step();
            expectTilesOnTheirNotes(now);
        }
    }

private:
    static HeadlessOptions options() {
        HeadlessOptions o;
        o.seed = 7;
        o.mixAudio = true;
        return o;
    }
    HeadlessRunner runner_;
};

struct BotCase {
    int song;
    app::BotInput input;
};

class EveryBuiltInSong : public ::testing::TestWithParam<BotCase> {};

// At full accuracy the bot never misses and every touch is PERFECT, to the end of the chart.
TEST_P(EveryBuiltInSong, TheBotAtFullAccuracyPlaysEveryTilePerfectly) {
    const BotCase c = GetParam();
    SongModeGame game({c.song});
    app::AutoplayBot bot(1, 3, c.input);
    SongModePlayer& player = game.player();
    ASSERT_GE(player.chart.tiles.size(), 16u);
    const double length = player.leadInSeconds + player.chart.tiles.back().endSeconds() + 3;
    for (int f = 0; f < int(length * 60) && !player.ended(); ++f) {
        bot.beforeFrame(game.runner());
        game.runner().step();
    }
    EXPECT_TRUE(player.ended()) << "the chart came to its end";
    EXPECT_EQ(ScoreManager::comboScore, 3) << "no life lost";
    const auto judgments = player.judgments();
    for (std::size_t i = 0; i < judgments.size(); ++i)
        EXPECT_EQ(judgments[i], Judgment::Perfect)
            << "tile " << i << " at " << player.chart.tiles[i].seconds << " s";
    for (double e : player.touchErrors()) EXPECT_LE(std::abs(e), kBotError);
    EXPECT_EQ(player.tally().count(Judgment::Perfect), int(player.chart.tiles.size()));
    EXPECT_EQ(player.tally().longestCombo, int(player.chart.tiles.size()));
    EXPECT_EQ(ScoreManager::Instance->starSliderValue, int(player.chart.tiles.size())) << "every hit booked";
}

std::vector<BotCase> botCases() {
    std::vector<BotCase> cases;
    for (int s = 0; s < int(content::songs().size()); ++s) cases.push_back({s, app::BotInput::Pointer});
    // The keys land on the lowest tile of their column: the same moves, through ColumnKeys.
    for (int s : {0, int(content::songs().size()) - 1}) cases.push_back({s, app::BotInput::Keys});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Songs, EveryBuiltInSong, ::testing::ValuesIn(botCases()), [](const auto& info) {
    return "Song" + std::to_string(info.param.song) +
           (info.param.input == app::BotInput::Keys ? "Keys" : "Pointer");
});

// A touch as far from its note as each case says is judged by the windows: 40 ms, 90 ms.
TEST(SongModeJudgments, ATouchIsJudgedByHowFarFromItsNoteItCame) {
    struct Case {
        double early;  // seconds before the note; negative is after it
        Judgment judged;
    };
    const Case cases[] = {{0.0, Judgment::Perfect}, {0.035, Judgment::Perfect}, {-0.035, Judgment::Perfect},
                          {0.07, Judgment::Good},   {-0.07, Judgment::Good},    {0.15, Judgment::Early},
                          {-0.15, Judgment::Late}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.early);
        SongModeGame game({2});
        SongModePlayer& player = game.player();
        const auto& first = player.chart.tiles.front();
        // Frames until the clock is nearest the touch's time (a frame moves it 1/60 s).
        for (int f = 0; f < 600 && player.chartSeconds() + 1.0 / 120 < first.seconds - c.early; ++f)
            game.runner().step();
        const auto inPlay = player.tilesInPlay();
        ASSERT_FALSE(inPlay.empty());
        const auto& tile = inPlay.front();
        ASSERT_EQ(tile.tile, 0);
        const double touchedAt = player.chartSeconds();
        game.runner().pointerDown({tile.rect.center().x, tile.rect.y + 0.3f}, 5);
        game.runner().step();
        game.runner().pointerUp(5);
        game.runner().step();
        const double error = touchedAt - first.seconds;
        ASSERT_LE(std::abs(error + c.early), 1.0 / 60) << "touched " << error << " s from the note";
        EXPECT_EQ(player.judgments()[0], c.judged) << "touched " << error << " s from the note";
        EXPECT_EQ(game.object("Judgment").get<ui::Text>()->text, songmode::judgmentWord(c.judged));
        EXPECT_TRUE(game.object("Judgment").activeSelf());
        EXPECT_EQ(ScoreManager::comboScore, 3);
    }
}

// With an audio offset the tiles and the judgments both follow the music as the player hears it:
// a touch as the note is mixed comes the offset early; one the offset later is on time.
TEST(SongModeJudgments, TheAudioOffsetMovesTilesAndJudgmentsTogether) {
    for (const auto [afterMixed, judged] :
         {std::pair{0.0, Judgment::Early}, std::pair{0.12, Judgment::Perfect}}) {
        SongModeGame game({2, nullptr, true, 120});
        SongModePlayer& player = game.player();
        ASSERT_EQ(player.audioOffsetMs, 120);
        const double note = player.chart.tiles.front().seconds + player.leadInSeconds;
        for (int f = 0; f < 600 && player.song->playedSeconds() + 1.0 / 120 < note + afterMixed; ++f) {
            const double now = player.chartSeconds();
            game.runner().step();
            game.expectTilesOnTheirNotes(now);
        }
        EXPECT_NEAR(player.chartSeconds(), player.song->playedSeconds() - player.leadInSeconds - 0.12, 1e-9);
        const auto tile = player.tilesInPlay().front();
        game.runner().pointerDown({tile.rect.center().x, tile.rect.y + 0.3f}, 5);
        game.runner().step();
        EXPECT_EQ(player.judgments()[0], judged) << afterMixed;
    }
}

// A window shows each frame a while after it begins: the pictures are drawn where the tiles will be
// by then, while what a finger touches stays where the frame began (where the player saw the tile
// as they touched it), so the touches are judged as before. With the music paused the pictures
// stand with the tiles.
TEST(SongModeTiles, AFrameShownLaterDrawsTheTilesOnButTouchesStayWhereTheFrameBegan) {
    constexpr double kShownAfter = 0.05;
    SongModeGame game({3});
    SongModePlayer& player = game.player();
    game.runner().engine().setFrameShownAfter(kShownAfter);
    // How far below its touch area each waiting tile's picture is.
    auto drawnBelow = [&] {
        std::vector<float> below;
        for (const auto& t : player.tilesInPlay()) {
            if (t.held) continue;
            for (std::size_t v = 0; v < player.views.size(); ++v) {
                if (player.tileOfView(int(v)) != t.tile) continue;
                const songmode::TileView& view = player.views[v];
                below.push_back(t.rect.y -
                                (view.object->transform.localPosition.y - view.body->size().y / 2));
            }
        }
        return below;
    };
    app::AutoplayBot bot(1, 3);
    int framesSeen = 0;
    double before = player.chartSeconds();
    for (int f = 0; f < 10 * 60; ++f) {
        // Tiles run on from where the clock stands only while the music goes on.
        const double atFrame = player.chartSeconds();
        const bool musicGoesOn = atFrame > before;
        before = atFrame;
        game.play(&bot, 1.0 / 60);
        if (!musicGoesOn) continue;
        for (float below : drawnBelow())
            EXPECT_NEAR(below, kShownAfter * player.speed, 1e-3) << "frame " << f;
        framesSeen += !drawnBelow().empty();
    }
    EXPECT_GT(framesSeen, 60);
    ASSERT_GT(player.touchErrors().size(), 8u);
    for (std::size_t i = 0; i < player.touchErrors().size(); ++i)
        EXPECT_LE(std::abs(player.touchErrors()[i]), kBotError) << "touch " << i;
    EXPECT_EQ(player.tally().count(Judgment::Miss), 0);

    game.tap("Pause Button");
    game.play(&bot, 0.2);
    ASSERT_FALSE(drawnBelow().empty());
    for (float below : drawnBelow()) EXPECT_NEAR(below, 0, 1e-4) << "paused";
}

// Pause, the window left, the count-in and an advert continue all stop the music, and so the
// tiles; afterwards the tiles are still where their notes put them and the bot's touches PERFECT.
TEST(SongModeRuns, PauseFocusLossAndAnAdvertContinueKeepTheTilesOnTheNotes) {
    for (const app::BotInput input : {app::BotInput::Pointer, app::BotInput::Keys}) {
        SCOPED_TRACE(input == app::BotInput::Keys ? "keys" : "pointer");
        HouseAdverts service;
        SongModeGame game({5, &service});
        SongModePlayer& player = game.player();
        app::AutoplayBot bot(1, 3, input);
        game.play(&bot, 4);
        ASSERT_GT(player.tally().hits(), 0);

        auto standsStill = [&](double seconds) {
            const double at = player.chartSeconds();
            const auto tiles = player.tilesInPlay();
            game.play(&bot, seconds);
            EXPECT_EQ(player.chartSeconds(), at) << "the clock ran while the game stood";
            ASSERT_EQ(player.tilesInPlay().size(), tiles.size());
            for (std::size_t i = 0; i < tiles.size(); ++i)
                EXPECT_EQ(player.tilesInPlay()[i].rect.y, tiles[i].rect.y);
        };

        // Paused: nothing moves, through the pause and the 3-2-1 after RESUME.
        game.tap("Pause Button");
        standsStill(1.5);
        game.tap("Resume");
        ASSERT_TRUE(game.object("Count In").activeInHierarchy());
        standsStill(1.0);
        game.play(&bot, 2.0);  // the count-in ends, time runs
        const double afterPause = player.chartSeconds();
        game.play(&bot, 1.0);
        EXPECT_NEAR(player.chartSeconds() - afterPause, 1.0, 0.03) << "the music goes on with the tiles";

        // The window left: the game pauses itself.
        game.runner().loseFocus();
        game.runner().step();
        EXPECT_TRUE(game.object("Pause Panel").activeInHierarchy());
        standsStill(1.0);
        game.runner().gainFocus();
        game.tap("Resume");
        game.play(&bot, 3.0);

        // Tiles let go by cost a life each; at none the game is over, and an advert continues it.
        const int missedBefore = player.tally().count(Judgment::Miss);
        for (int f = 0; f < 60 * 20 && ScoreManager::comboScore > 0; ++f) game.play(nullptr, 1.0 / 60);
        ASSERT_TRUE(game.object("Game Over Panel").activeInHierarchy());
        EXPECT_EQ(player.tally().count(Judgment::Miss) - missedBefore, 3) << "one life a missed tile";
        EXPECT_EQ(game.object("Judgment").get<ui::Text>()->text, "MISS");
        standsStill(1.0);
        game.tap("Continue Advert");
        ASSERT_TRUE(adverts(game.runner()).showing());
        standsStill(1.0);
        watchAndClose(game.runner());
        EXPECT_EQ(ScoreManager::comboScore, 3);
        const int missesAtContinue = player.tally().count(Judgment::Miss);
        const std::size_t touchesAtContinue = player.touchErrors().size();

        game.play(&bot, 8);
        EXPECT_EQ(player.tally().count(Judgment::Miss), missesAtContinue) << "the bot misses nothing after";
        ASSERT_GT(player.touchErrors().size(), touchesAtContinue + 4);
        for (std::size_t i = 0; i < player.touchErrors().size(); ++i)
            EXPECT_LE(std::abs(player.touchErrors()[i]), kBotError) << "touch " << i;
        const auto judgments = player.judgments();
        for (std::size_t i = 0; i < judgments.size(); ++i)
            EXPECT_TRUE(judgments[i] == Judgment::Perfect || judgments[i] == Judgment::Miss) << "tile " << i;
        EXPECT_EQ(player.tally().count(Judgment::Miss), 3);
    }
}

// At the end of the chart the results panel tells the run, and the song's best is kept: a second,
// worse run leaves it; NEXT SONG goes on to the next song the player owns.
TEST(SongModeResults, TheEndOfTheChartShowsTheRunKeepsTheBestAndGoesOn) {
    const int song = 2, next = 4;
    SongModeGame game({song});
    Prefs& store = game.runner().engine().prefs();
    for (int n : {0, song, next}) store.setString(keys::med(n), keys::Acik);
    auto text = [&](std::string_view name) { return game.object(name).get<ui::Text>()->text; };
    auto litStars = [&] {
        int lit = 0;
        for (int i = 1; i <= 3; ++i)
            lit += game.object("Star " + std::to_string(i)).get<ui::Image>()->color.b < 0.5f;
        return lit;
    };
    // Plays the chart to its end, letting the tiles in `spare` go by.
    auto playToTheEnd = [&](std::set<int> spare) {
        SongModePlayer& player = game.player();
        app::AutoplayBot bot(1, 3);
        const int most = int((player.leadInSeconds + player.chart.tiles.back().endSeconds() + 3) * 60);
        for (int f = 0; f < most && !player.ended(); ++f) {
            const auto inPlay = player.tilesInPlay();
            const bool letGo = std::any_of(inPlay.begin(), inPlay.end(), [&](const auto& t) {
                return spare.count(t.tile) &&
                       player.chartSeconds() > player.chart.tiles[std::size_t(t.tile)].seconds - 0.3;
            });
            if (!letGo) bot.beforeFrame(game.runner());
            game.runner().step();
        }
        ASSERT_TRUE(player.ended());
        game.runner().step();
    };

    playToTheEnd({});
    ASSERT_TRUE(game.object("Results Panel").activeInHierarchy());
    EXPECT_EQ(Time::timeScale(), 0);
    const auto& tally = game.player().tally();
    const int tiles = int(game.player().chart.tiles.size());
    const int firstScore = store.getInt(keys::Skor);
    EXPECT_GT(firstScore, 0);
    EXPECT_EQ(text("Results Score"), std::to_string(firstScore));
    EXPECT_EQ(text("Results Best"), "NEW BEST");
    EXPECT_EQ(text("PERFECT Count"), std::to_string(tiles));
    for (const char* none : {"GOOD Count", "EARLY Count", "LATE Count", "MISS Count"})
        EXPECT_EQ(text(none), "0");
    EXPECT_EQ(text("Accuracy"), "100%");
    EXPECT_EQ(text("Longest Combo"), std::to_string(tiles));
    EXPECT_EQ(tally.stars(), 3);
    EXPECT_EQ(litStars(), 3);
    EXPECT_EQ(store.getInt(results::bestScoreKey(song, songmode::PlayMode::Song)), firstScore);
    EXPECT_EQ(store.getInt(results::bestStarsKey(song, songmode::PlayMode::Song)), 3);

    // Again, letting two tiles go: fewer points, the best stays; the longest combo is the longest run.
    game.tap("Results Play Again");
    game.runner().step(5);
    ASSERT_FALSE(game.object("Results Panel").activeInHierarchy());
    EXPECT_EQ(ScoreManager::comboScore, 3);
    playToTheEnd({10, 20});
    ASSERT_TRUE(game.object("Results Panel").activeInHierarchy());
    EXPECT_EQ(text("MISS Count"), "2");
    EXPECT_EQ(text("Longest Combo"), std::to_string(std::max(tiles - 21, 10 - 0)));
    EXPECT_LT(store.getInt(keys::Skor), firstScore);
    EXPECT_EQ(text("Results Best"), "BEST " + std::to_string(firstScore));
    EXPECT_EQ(store.getInt(results::bestScoreKey(song, songmode::PlayMode::Song)), firstScore);
    EXPECT_EQ(store.getInt(results::bestScoreKey(song, songmode::PlayMode::Classic)), 0)
        << "each mode its own best";

    game.tap("Results Next Song");
    game.runner().step(5);
    EXPECT_EQ(SelectMusicController::musicListValue, next);
    EXPECT_FLOAT_EQ(SelectMusicController::rpm, content::songs()[next].rpm);
    EXPECT_EQ(
        game.player().chart.tiles.size(),
        songmode::chartOfSong(next, songmode::difficultyForSpeed(content::songs()[next].rpm)).tiles.size());
    game.runner().step(60);
    EXPECT_FALSE(game.object("Results Panel").activeInHierarchy());
}

// The choice of mode is the player's: CLASSIC is what a store without one plays.
TEST(SongModeRuns, AStoreWithoutAChoicePlaysClassic) {
    resetClassWide();
    HeadlessRunner runner;
    SelectMusicController::musicListValue = 0;
    ReadyMusicGameController::isReadyGame = true;
    runner.engine().prefs().setInt(keys::ReadyTutorials, 1);
    runner.loadScene(kSongGameScene);
    EXPECT_EQ(findObject(runner.engine().scene(), "Song Mode"), nullptr);
    EXPECT_NE(findObject(runner.engine().scene(), "Short Tile Spawner"), nullptr);
}

}  // namespace
}  // namespace tf::test
