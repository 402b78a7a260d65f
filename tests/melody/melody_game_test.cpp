// The melody games played through the pointer path: note tiles sounding at their pitch, the
// gold they pay, the game-over zone, the speed slider, the pool and a melody with no notes.
#include <cmath>

#include "melody/move_control.h"
#include "melody/nota_olusturmali_menu_controller.h"
#include "melody/on_click_create_note.h"
#include "melody/spawn_note.h"
#include "platform/core/log.h"
#include "platform/ui/camera.h"
#include "platform/ui/sprite.h"
#include "songgame/ready_music_game_controller.h"
#include "soundgen/content_sounds.h"
#include "support/desktop_test_support.h"
#include "support/melody_test_support.h"

namespace tf::test {
namespace {

// Tests in this fixture reach a game in two ways: through the menu, which sets the mode flags
// itself, or straight through openGame or launch, where the class-wide values such as
// MoveControl::speed and the mode flags have to be written before the scene opens. Tiles are
// pooled, so a tile that leaves play is switched off rather than destroyed, and the tests ask
// whether it is active, not whether it exists.
class MelodyGame : public MelodyTest {
protected:
    float rateOf(GameObject& tile) { return tile.get<AudioSource>()->pitch(); }
    // A falling tile has a negative y velocity, so the sign is turned to give a positive speed.
    // The tests expect 1.5 times MoveControl::speed: a setting of 2 gives 3.0.
    float fallSpeed(GameObject& tile) { return -tile.get<Rigidbody2D>()->velocity.y; }
    SpawnNote& spawner() { return *object("Note Spawner").get<SpawnNote>(); }
    // The tag alone would also match tiles resting in the pool, so a tile counts only while it is
    // active together with its parents.
    bool anyTileShown() {
        bool any = false;
        scene().forEach([&](GameObject& o) { any = any || (o.tag == "Nota" && o.activeInHierarchy()); });
        return any;
    }
    // Plays the game untouched until the first tile is switched off by the game-over zone.
    void letOneTileGo() {
        // The pointer stays usable after the tile leaves play, because the zone only switches the
        // object off. At least one tile must be falling here, or at(0) throws.
        GameObject* first = fallingTiles().at(0);
        // The limit of 900 frames ends the wait if the tile never gets there. The assertion after
        // it returns from this helper only, so the calling test carries on with its own checks.
        for (int i = 0; i < 900 && first->activeSelf(); ++i) runner().step();
        ASSERT_FALSE(first->activeSelf()) << "the untouched tile never reached the zone";
    }
};

TEST_F(MelodyGame, TheScoredGameSoundsEachNoteAndPaysUntilOneGetsAway) {
    // Starting from 50 keeps the two figures apart: the balance has to grow from 50, while the
    // run's own score under keys::Skor grows from 0.
    openMenu([](Prefs& p) { p.setInt(keys::EnYuksekSkor, 50); });
    composeAndSave({1, 3, 7});
    start("Scored Game");
    ASSERT_EQ(sceneIndex(), kScoredMelodyScene);

    // Note buttons 1, 3 and 7 store semitones 1, 5 and 12, and a tile's rate is 2^(v/12): 2^(1/12)
    // = 1.0595, 2^(5/12) = 1.3348 and 2^(12/12) = 2.
    const float rates[] = {1.0595f, 1.3348f, 2.0f};
    int expectedGold = 50;
    for (float rate : rates) {
        GameObject* tile = pressNextTile();
        ASSERT_NE(tile, nullptr);
        EXPECT_NEAR(rateOf(*tile), rate, 1e-4);
        EXPECT_TRUE(tile->get<AudioSource>()->isPlaying());
        // The notes share the instrument's one clip; only the playback rate tells them apart.
        EXPECT_EQ(tile->get<AudioSource>()->clip, content::instrumentClip(instrument(0).content));
        // The points are read after the press and added to the running sum, so the test holds for
        // whatever amount a press pays, as long as it is above zero.
        const int points = object("Game Controller").get<ReadyMusicGameController>()->puan;
        EXPECT_GT(points, 0);
        expectedGold += points;
        EXPECT_EQ(gold(), expectedGold);
        EXPECT_EQ(store().getInt(keys::Skor), expectedGold - 50);
        runner().pointerUp();
        runner().step();
    }

    letOneTileGo();
    EXPECT_TRUE(shown("Game Over Panel"));
    EXPECT_EQ(Time::timeScale(), 0);
    // The tiles are fetched again because the first one has just been switched off. The check for
    // an empty list must stop the test here, since front() on an empty vector is undefined.
    auto tiles = fallingTiles();
    ASSERT_FALSE(tiles.empty());
    const Vec2 at = tiles.front()->transform.position();
    runner().step(60);
    EXPECT_EQ(tiles.front()->transform.position(), at) << "time stands still behind the panel";
    EXPECT_EQ(gold(), expectedGold);

    tap("Game Over Panel/Play Again");
    settle();
    EXPECT_EQ(sceneIndex(), kScoredMelodyScene);
    EXPECT_TRUE(shown("Count In")) << "the new run begins with the count-in";
    // The count-in has to advance while the time scale is 0, and 2.5 seconds are enough for it to
    // end. After that the scale is 1 and the speed is back at its starting value of 2.
    runner().stepSeconds(2.5);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(MoveControl::speed, 2);
}

// The scored game ends at the first note that gets away, so it starts under the count-in, whatever
// the resume setting: nothing falls until 3, 2, 1 are over. The free game costs nothing and runs
// at once.
TEST_F(MelodyGame, TheScoredGameStartsWithTheCountInAndTheFreeGameAtOnce) {
    // resumeCountIn is the stored setting and countsIn the expected result. The second row
    // separates them: the setting is off, yet the scored game still counts in.
    const struct {
        const char* name;
        int scene;
        bool resumeCountIn, countsIn;
    } cases[] = {
        {"scored", kScoredMelodyScene, true, true},
        {"scored, no count-in on resume", kScoredMelodyScene, false, true},
        {"free", kFreeMelodyScene, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Launching the scene directly skips the menu, so the mode flags and the melody are
        // written by hand first. Each case overwrites all three, so nothing carries over from the
        // case before it.
        OnClickCreateNote::isLoseGameScene = c.scene == kScoredMelodyScene;
        ReadyMusicGameController::isTimeActive = c.scene == kScoredMelodyScene;
        NotesMenuSpawnControls::createUserNota = {1, 3, 5};
        launch(c.scene, {}, [&](Prefs& p) { setCountIn(p, c.resumeCountIn); });
        runner().step();
        EXPECT_EQ(shown("Count In"), c.countsIn);
        EXPECT_EQ(Time::timeScale(), c.countsIn ? 0 : 1);
        // The remaining checks concern the wait under the count-in, which the free game doesn't
        // have.
        if (!c.countsIn) continue;
        const auto tiles = fallingTiles();
        ASSERT_EQ(tiles.size(), 1u) << "the first note waits at the top";
        const Vec2 at = tiles.front()->transform.position();
        // After 2 seconds the tile must be exactly where it was; half a second later the count is
        // gone and time runs. The end of the count therefore lies between these two points.
        runner().stepSeconds(2);
        EXPECT_EQ(tiles.front()->transform.position(), at) << "nothing falls during the count";
        runner().stepSeconds(0.5);
        EXPECT_FALSE(shown("Count In"));
        EXPECT_EQ(Time::timeScale(), 1);
        runner().step(10);
        EXPECT_LT(tiles.front()->transform.position().y, at.y) << "and then it falls";
        EXPECT_TRUE(tiles.front()->activeSelf());
    }
}

TEST_F(MelodyGame, TheFreeGamePaysNothingAndAMissedNoteOnlyDisappears) {
    // A balance that isn't zero would show a change in either direction: after two pressed notes
    // it must still be 50, with a run score of 0.
    openMenu([](Prefs& p) { p.setInt(keys::EnYuksekSkor, 50); });
    composeAndSave({1, 3, 7});
    start("Free Play");
    ASSERT_EQ(sceneIndex(), kFreeMelodyScene);
    for (float rate : {1.0595f, 1.3348f}) {
        GameObject* tile = pressNextTile();
        ASSERT_NE(tile, nullptr);
        EXPECT_NEAR(rateOf(*tile), rate, 1e-4);
        runner().pointerUp();
        runner().step();
    }
    EXPECT_EQ(gold(), 50);
    EXPECT_EQ(store().getInt(keys::Skor), 0);
    // The same miss that ends a scored run is repeated here, and time must go on running
    // afterwards.
    letOneTileGo();
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(findNamed(scene(), "Game Over Panel"), nullptr);
    runner().step(120);
    EXPECT_FALSE(fallingTiles().empty()) << "the notes keep coming";
}

// Each semitone number gives its tile a rate, a height, a picture and a colour.
TEST_F(MelodyGame, EachNoteHasItsLook) {
    const Color orange = Color::hex(0xFF9F43), pink = Color::hex(0xFF7EB6), purple = Color::hex(0x9B6BFF);
    // For a sounding note the height is 4 minus the rate, so higher notes are shorter: semitone 5
    // gives 4 - 1.3348 = 2.6652 and semitone 12 gives 4 - 2 = 2. The rest doesn't follow this, as
    // 4 - (-3) would be 7; it has a height of 3.
    const struct {
        int v;
        float rate;
        float height;
        const char* picture;
        Color colour;
    } cases[] = {
        {0, -3, 3.0f, "note.little", Color::white()},      {1, 1.0595f, 2.9405f, "note.little", Color::red()},
        {3, 1.1892f, 2.8108f, "note.little", orange},      {5, 1.3348f, 2.6652f, "note.mid", Color::yellow()},
        {6, 1.4142f, 2.5858f, "note.mid", Color::green()}, {8, 1.5874f, 2.4126f, "note.mid", Color::blue()},
        {10, 1.7818f, 2.2182f, "note.big", purple},        {12, 2.0f, 2.0f, "note.big", pink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("semitone " + std::to_string(c.v));
        resetClassWide();
        MoveControl::speed = 2;
        openGame(kFreeMelodyScene, {c.v});
        auto tiles = fallingTiles();
        ASSERT_EQ(tiles.size(), 1u);
        GameObject& tile = *tiles[0];
        EXPECT_NEAR(rateOf(tile), c.rate, 1e-4);
        // Child 0 is the stretched body and child 1 carries the instrument's picture. Only the
        // body's y scale depends on the note; its width and the picture's offset of 0.468 above
        // the tile are the same in each case.
        GameObject& body = *tile.child(0);
        EXPECT_NEAR(body.transform.localScale.y, c.height, 1e-4);
        EXPECT_NEAR(body.transform.localScale.x, 1.21f, 1e-6);
        EXPECT_EQ(body.get<SpriteRenderer>()->sprite->name, c.picture);
        EXPECT_EQ(body.get<SpriteRenderer>()->color, c.colour);
        // textValue follows the body's height less one: 1.9405 for semitone 1, and 2 for the rest.
        EXPECT_NEAR(tile.get<OnClickCreateNote>()->textValue, c.height - 1, 1e-4);
        EXPECT_NEAR(tile.child(1)->transform.position().y - tile.transform.position().y, 0.468f, 1e-4);
    }
}

TEST_F(MelodyGame, TheBackgroundIsTheChosenInstrumentsAndFillsTheField) {
    NotaOlusturmaliMenuController::selectedValue = 2;
    openGame(kFreeMelodyScene, {1});
    GameObject& bg = object("Background");
    auto& picture = *bg.get<SpriteRenderer>();
    EXPECT_EQ(picture.sprite->name, "bg.melody.game." + std::to_string(instrument(2).art));
    // The size on screen is the sprite's own size times the scale inherited through its parents.
    // The expected 5.625 by 10 is a 9:16 field.
    const Vec2 drawn = picture.size() * bg.transform.lossyScale();
    EXPECT_NEAR(drawn.x, 5.625f, 1e-3);
    EXPECT_NEAR(drawn.y, 10.f, 1e-2);
    EXPECT_EQ(fallingTiles().at(0)->child(1)->get<SpriteRenderer>()->sprite->name,
              "instrument." + std::to_string(instrument(2).art));
}

TEST_F(MelodyGame, AMelodyOfOneAndTwelveAlternatesItsTiles) {
    MoveControl::speed = 2;
    openGame(kFreeMelodyScene, {1, 12});
    // After its last note the melody starts again from the first, so two notes give 1, 12, 1, 12.
    for (float rate : {1.0595f, 2.0f, 1.0595f, 2.0f}) {
        GameObject* tile = pressNextTile();
        ASSERT_NE(tile, nullptr);
        EXPECT_NEAR(rateOf(*tile), rate, 1e-4);
        runner().pointerUp();
    }
}

TEST_F(MelodyGame, TheSliderAt37ShowsThreeAndOnlyLaterTilesFallFaster) {
    MoveControl::speed = 2;
    openGame(kFreeMelodyScene, {5});
    GameObject* early = fallingTiles().at(0);
    EXPECT_NEAR(fallSpeed(*early), 3.0f, 1e-5);
    EXPECT_EQ(object("Speed Value").get<ui::Text>()->text, "2");

    ui::Slider& slider = *object("Speed Slider").get<ui::Slider>();
    const Rect r = object("Speed Slider").get<ui::RectTransform>()->rect();
    // The touch point is worked out from the slider's own limits, as the fraction of its width at
    // which 3.7 lies. The rectangle's y and the pointer's y run in opposite directions, hence the
    // subtraction from the canvas height.
    const float t = (3.7f - slider.minValue) / (slider.maxValue - slider.minValue);
    runner().pointerDownCanvas({r.x + r.w * t, canvasHeight() - r.center().y});
    runner().step();
    runner().pointerUp();
    runner().step();
    EXPECT_NEAR(slider.value(), 3.7f, 0.01f);
    EXPECT_NEAR(MoveControl::speed, 3.7f, 0.01f);
    // The label cuts the fraction off: 3.7 is shown as 3, where rounding would give 4.
    EXPECT_EQ(object("Speed Value").get<ui::Text>()->text, "3");
    EXPECT_NEAR(fallSpeed(*early), 3.0f, 1e-5) << "a falling tile keeps its speed";

    // A tile takes its speed when it is spawned, so the new setting shows only on a second tile.
    // The expected value uses the speed actually set, since the touch may land up to 0.01 away
    // from 3.7.
    for (int i = 0; i < 600 && fallingTiles().size() < 2; ++i) runner().step();
    auto tiles = fallingTiles();
    ASSERT_GE(tiles.size(), 2u);
    EXPECT_NEAR(fallSpeed(*tiles.back()), 1.5f * MoveControl::speed, 1e-4);
}

TEST_F(MelodyGame, ARestPlaysBackwardsAndAReleasedTileGoesBackAfterHalfItsSound) {
    MoveControl::speed = 2;
    openGame(kFreeMelodyScene, {0});
    GameObject* tile = pressNextTile();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(rateOf(*tile), -3);
    EXPECT_TRUE(tile->child(1)->child(0)->activeSelf()) << "the instrument's particles";
    // Both colliders go off with the touch, so the same tile can't be hit again while its sound
    // plays.
    EXPECT_FALSE(tile->get<BoxCollider>()->enabled());
    EXPECT_FALSE(tile->child(0)->get<BoxCollider>()->enabled());
    runner().pointerUp();
    runner().step();
    // The wait runs from the release and uses the clip's plain length, not divided by the rate of
    // -3. The checks 0.1 seconds before and after that moment bracket it.
    const double half = tile->get<AudioSource>()->clip->length() / 2;
    runner().stepSeconds(half - 0.1);
    EXPECT_TRUE(tile->activeSelf());
    runner().stepSeconds(0.2);
    EXPECT_FALSE(tile->activeSelf());
    EXPECT_FALSE(tile->child(1)->child(0)->activeSelf());
}

// Fingers that stay down don't hold up the flow: a held tile falls on, and once out of sight it is
// back in the pool.
TEST_F(MelodyGame, TilesHeldDownForeverDoNotStopTheFlow) {
    MoveControl::speed = 4;
    openGame(kFreeMelodyScene, {1, 3, 5});
    std::vector<GameObject*> held;
    // Each tile gets a finger of its own that is never lifted, so no release can send a tile back
    // to the pool.
    for (int finger = 0; finger < 12; ++finger) {
        held.push_back(pressNextTile(finger));
        ASSERT_NE(held.back(), nullptr) << "tile " << finger;
    }
    EXPECT_TRUE(held.back()->activeSelf()) << "the last one is still held in sight";
    runner().step(120);
    EXPECT_FALSE(fallingTiles().empty());
    for (GameObject* t : held) {
        // A held tile may already be back in the pool or in play again. If it is active, it must
        // not be more than 4 units below the camera's lower edge, which orthographicSize gives as
        // half the view's height.
        if (t->activeSelf()) {
            EXPECT_GT(t->transform.position().y, -Camera::orthographicSize - 4);
        }
    }
}

// After an hour of play the notes fall several times faster than at the start. Every tile touched
// and let go still returns to the pool once it is out of sight, so the pool keeps its size.
TEST_F(MelodyGame, AtAnHoursSpeedThePoolKeepsItsSize) {
    MoveControl::speed = 20;
    openGame(kFreeMelodyScene, {1, 3, 5, 6, 8, 10, 12, 0});
    // The pool's size is taken before play begins. If tiles failed to come back, new ones would be
    // needed over 150 notes and the count would rise.
    const std::size_t pooled = ObjectPooler::Instance->pooledObjects.size();
    for (int note = 0; note < 150; ++note) {
        ASSERT_NE(pressNextTile(1, 0), nullptr) << "note " << note;
        runner().pointerUp(1);
        runner().step();
    }
    EXPECT_EQ(ObjectPooler::Instance->pooledObjects.size(), pooled);
    scene().forEach([&](GameObject& o) {
        if (o.tag == "Nota" && o.activeInHierarchy()) {
            EXPECT_GT(o.transform.position().y, -Camera::orthographicSize - 4) << "a tile far out of sight";
        }
    });
}

TEST_F(MelodyGame, AnAbsurdNoteValueFromAnEditedStoreDoesNotStopTheFlow) {
    // 2^(v/12) overflows for such a value: the tile still falls, can be touched, and the next
    // tiles keep coming.
    openGame(kFreeMelodyScene, {2147483647, 1});
    int spawned = 0;
    // Comparing this set with the current frame's gives the tiles that newly entered play, so a
    // pooled tile counts again each time it returns. Within this test the name hides the fixture's
    // shown() function.
    std::set<const GameObject*> shown;  // tiles in play after the last frame
    for (int frame = 0; frame < 60 * 20; ++frame) {
        runner().step();
        std::set<const GameObject*> now;
        scene().forEach([&](GameObject& o) {
            if (o.tag == "Nota" && o.activeInHierarchy()) now.insert(&o);
        });
        for (const GameObject* t : now) spawned += !shown.count(t);
        shown = std::move(now);
    }
    EXPECT_GE(spawned, 6) << "notes keep coming after the damaged one";
    ASSERT_NE(pressNextTile(), nullptr);
}

TEST_F(MelodyGame, AnEmptyMelodySpawnsNothingAndTheButtonsStillWork) {
    // The capture has to exist before the scene opens, or an error logged during loading would be
    // missed. Exactly one entry after 300 frames means the message isn't repeated while the game
    // waits without notes.
    Log::Capture log;
    OnClickCreateNote::isLoseGameScene = true;
    ReadyMusicGameController::isTimeActive = true;
    openGame(kScoredMelodyScene, {});
    runner().step(300);
    EXPECT_FALSE(anyTileShown());
    EXPECT_EQ(log.count(LogLevel::Error, "no notes to play"), 1);
    EXPECT_TRUE(shown("No Melody"));

    tap("Pause Button");
    EXPECT_EQ(Time::timeScale(), 0);
    tap("Pause Panel/Play Again");
    settle();
    EXPECT_EQ(sceneIndex(), kScoredMelodyScene);
    runner().stepSeconds(2.5);  // the count-in
    EXPECT_EQ(Time::timeScale(), 1);
    runner().step(60);
    EXPECT_FALSE(anyTileShown());
    tap("Pause Button");
    tap("Pause Panel/Home");
    settle();
    EXPECT_EQ(sceneIndex(), kMainMenuScene);
}

// The note starts in the first audio block mixed after the frame that handled the touch.
TEST(MelodyGameAudio, ATouchSoundsInTheNextAudioBlock) {
    // This test runs without the fixture and builds its own runner with audio capture, so it has
    // to clear the class-wide values itself. Semitone 12 is chosen for its rate of exactly 2,
    // which the final bound relies on.
    resetClassWide();
    MoveControl::speed = 2;
    NotesMenuSpawnControls::createUserNota = {12};
    HeadlessOptions options;
    options.captureAudio = true;
    options.text = false;
    HeadlessRunner r(options);
    r.loadScene(kFreeMelodyScene);
    GameObject* tile = nullptr;
    for (int i = 0; i < 300 && !tile; ++i) {
        r.step();
        r.engine().scene().forEach([&](GameObject& o) {
            if (!tile && o.tag == "Nota" && o.activeInHierarchy() && o.transform.position().y < 2) tile = &o;
        });
    }
    ASSERT_NE(tile, nullptr);
    const ClipPtr clip = tile->get<AudioSource>()->clip;
    ASSERT_NE(clip, nullptr);
    std::size_t lead = 0;  // silent frames at the head of the clip itself
    // Samples are interleaved in pairs, left and right, so frame n is at 2n and 2n + 1 and counts
    // as silent only if both are zero.
    while (lead < std::size_t(clip->frames()) && clip->samples[2 * lead] == 0 &&
           clip->samples[2 * lead + 1] == 0)
        ++lead;
    const std::size_t before = r.audio().size() / 2;
    r.pointerDown(tile->transform.position());
    r.step();
    std::size_t first = before;
    while (first < r.audio().size() / 2 && r.audio()[2 * first] == 0 && r.audio()[2 * first + 1] == 0)
        ++first;
    ASSERT_LT(first, r.audio().size() / 2) << "no sound after the touch";
    // At rate 2 the clip's silent head lasts half as long.
    EXPECT_LT(first - before, std::size_t(Mixer::kBlockFrames) + lead / 2 + 1);
}

TEST_F(MelodyGame, TheMelodyPanelFreezesTimeUntilItsResume) {
    MoveControl::speed = 2;
    openGame(kFreeMelodyScene, {1, 5, 12});
    // The setting is changed after the scene has opened and before Resume is tapped. With the
    // count-in left on, time would still stand at 0 right after the tap.
    setCountIn(store(), false);  // RESUME as it was before the count-in
    tap("Melody Button");
    EXPECT_TRUE(shown("List Panel"));
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(shown("List Panel/Note 3"));
    tap("List Panel/Resume");
    EXPECT_FALSE(shown("List Panel"));
    EXPECT_EQ(Time::timeScale(), 1);
}

}  // namespace
}  // namespace tf::test
