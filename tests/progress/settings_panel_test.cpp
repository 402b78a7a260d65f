// The settings panel, through a player's taps and keys in the real scenes: from the main menu and
// from the pause panel of each game; values stored at once, volumes heard at once, keys refused
// when they are taken or kept for the game, and the vibration switch only where a device has one.
#include "progress/settings_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "backends/headless/headless_runner.h"
#include "melody/notes_menu_spawn_controls.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "platform/store/prefs.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui.h"
#include "progress/keys.h"
#include "progress/settings.h"
#include "scenes/shared/scenes.h"
#include "songgame/ready_music_game_controller.h"
#include "songmenu/music_menu_controller.h"
#include "songmenu/select_music_controller.h"
#include "support/menu_test_support.h"
#include "support/screenshot_support.h"
#include "tiles/score_manager.h"

namespace tf::test {
namespace {

// Loads a scene headless, works the settings panel in it by taps, slides and keys, and compares
// what the widgets show with what the prefs, the engine and the mixer then hold. A test opens the
// main menu with its starting prefs, opens the panel, acts and steps, and reads the prefs afresh
// for each check. The volume tests build a runner of their own that captures audio, since they
// measure the samples that come out. Class-wide statics outlive a scene, so tests that go round a
// loop reset and set them again before each load.
class SettingsPanelTest : public MenuTest {
protected:
    // The main menu of a returning player, tutorial seen.
    void openMainMenu(const std::function<void(Prefs&)>& before = {}) {
        // TSplash is written first, so a test's own edits come after it and can overrule it.
        launch(kMainMenuScene, {}, [&](Prefs& p) {
            p.setInt(keys::TSplash, 1);
            if (before) before(p);
        });
    }
    // A failed ASSERT returns from this helper alone: the calling test goes on with the panel
    // closed, so its later failures may be mere echoes of this one.
    void openFromMainMenu() {
        tap("Settings Button");
        ASSERT_TRUE(shown("Settings Panel"));
    }
    // Loaded from the prefs on each call, so a change the panel shows but has not saved is caught.
    Settings stored() { return Settings::load(store()); }

    // A finger down on the slider at `share` of its width, then up.
    void slide(std::string_view slider, float share) {
        const Rect r = object(slider).get<ui::RectTransform>()->rect();
        // The rect and the pointer count y from opposite edges, hence the subtraction from the
        // canvas height. Along x, a slider at 100 and 400 wide, touched at share 0.25, is pressed
        // at 200. The step before the release gives the press a frame of its own.
        runner().pointerDownCanvas({r.x + r.w * share, canvasHeight() - r.center().y});
        runner().step();
        runner().pointerUp();
        runner().step();
    }
    // Rows share child names such as Value, so callers pass the parent too, as in "Music Volume
    // Row/Value". The object must carry a Text, since the result is dereferenced unchecked.
    std::string label(std::string_view path) { return object(path).get<ui::Text>()->text; }
    std::string message() { return label("Settings Message"); }
};

TEST_F(SettingsPanelTest, OpensFromTheMainMenuAndFromThePausePanelOfEveryGame) {
    openMainMenu();
    openFromMainMenu();
    tap("Settings Done");
    EXPECT_FALSE(shown("Settings Panel"));
    EXPECT_EQ(sceneIndex(), kMainMenuScene);

    struct Game {
        int scene;
        const char* name;
    };
    // The two flags set below tell the games apart: the song game has isReadyGame, the scored
    // melody game has isTimeActive, and the free melody game has neither.
    for (const Game game : {Game{kSongGameScene, "song game"}, Game{kScoredMelodyScene, "scored melody game"},
                            Game{kFreeMelodyScene, "free melody game"}}) {
        SCOPED_TRACE(game.name);
        resetClassWide();
        SelectMusicController::musicListValue = 0;
        ReadyMusicGameController::isReadyGame = game.scene == kSongGameScene;
        ReadyMusicGameController::isTimeActive = game.scene == kScoredMelodyScene;
        NotesMenuSpawnControls::createUserNota = {1, 3, 5, 6, 8, 10, 12};
        launch(game.scene, {}, [](Prefs& p) { p.setInt(keys::ReadyTutorials, 1); });
        tap("Pause Button");
        ASSERT_TRUE(shown("Pause Panel"));
        tap("Pause Panel/Settings");
        ASSERT_TRUE(shown("Settings Panel"));
        EXPECT_EQ(Time::timeScale(), 0) << "the game stays paused under the settings";
        tap("Settings Done");
        EXPECT_FALSE(shown("Settings Panel"));
        EXPECT_TRUE(shown("Pause Panel")) << "back to the pause panel it came from";
        // Closing the settings must not start time again, because the pause panel is still up.
        EXPECT_EQ(Time::timeScale(), 0);
    }
}

TEST_F(SettingsPanelTest, EveryChangeIsStoredAtOnce) {
    openMainMenu();
    openFromMainMenu();
    // This test has set no volume, so the 100% is the default.
    EXPECT_EQ(label("Master Volume Row/Value"), "100%");

    // A share becomes a whole percentage: 0.5 is stored as 50 and 0.25 as 25. The third slide
    // presses the very left edge, where 0 has to be kept as a real value and not fall back to the
    // default.
    slide("Master Volume", 0.5f);
    slide("Music Volume", 0.25f);
    slide("Effects Volume", 0.0f);
    EXPECT_EQ(stored().masterVolume, 50);
    EXPECT_EQ(stored().musicVolume, 25);
    EXPECT_EQ(stored().effectsVolume, 0);
    EXPECT_EQ(label("Music Volume Row/Value"), "25%");

    // A tap flips a switch, so these checks also fix the defaults: fullscreen starts off and the
    // count-in starts on.
    tap("Fullscreen Switch");
    EXPECT_TRUE(stored().fullscreen);
    EXPECT_TRUE(runner().engine().fullscreenWanted()) << "the window is asked to follow";
    tap("Count-In Switch");
    EXPECT_FALSE(stored().countIn);

    // A later launch shows what was stored.
    std::filesystem::path none;
    // Taken before the launch and saved into the prefs the new run is given, so the checks below
    // also cover the way through save and load.
    const Settings before = stored();
    launch(kMainMenuScene, none, [&](Prefs& p) {
        p.setInt(keys::TSplash, 1);
        before.save(p);
    });
    runner().engine().requestFullscreen(stored().fullscreen);  // as the game starts its window
    openFromMainMenu();
    EXPECT_EQ(label("Master Volume Row/Value"), "50%");
    // The slider works in percent, so its value is 25 and not the 0.25 share it was touched at.
    EXPECT_FLOAT_EQ(object("Music Volume").get<ui::Slider>()->value(), 25);
    EXPECT_TRUE(object("Fullscreen Switch").get<ui::Toggle>()->isOn());
    EXPECT_FALSE(object("Count-In Switch").get<ui::Toggle>()->isOn());

    // F11 in the window while the panel is open: the switch follows.
    runner().engine().requestFullscreen(false);
    // Nothing is tapped here: the open panel has to notice the engine's state by itself during a
    // step.
    runner().step();
    EXPECT_FALSE(object("Fullscreen Switch").get<ui::Toggle>()->isOn());
}

// The mixer's output while one looping tone plays on `bus`, over the frames after the change.
class VolumeHeard : public SettingsPanelTest {
protected:
    void SetUp() override {
        SettingsPanelTest::SetUp();
        start();
    }
    void start() {
        // The old runner goes before the new one is built; assigning over it would have both alive
        // for a moment. Sources returned by tone() belong to the old scene and must not be used
        // after this.
        runner_.reset();
        HeadlessOptions o;
        o.captureAudio = true;
        o.text = false;
        runner_ = std::make_unique<HeadlessRunner>(o);
        // Set before the scene is loaded, so the menu finds it as it starts.
        runner_->engine().prefs().setInt(keys::TSplash, 1);
        nameThisDevice(*runner_);
        runner_->loadScene(kMainMenuScene);
        runner_->step();
    }
    // A steady tone at 0.5, so the limiter never steps in.
    AudioSource& tone(AudioBus bus) {
        auto clip = std::make_shared<AudioClip>();
        // Every sample is the same, so the loop has no seam and the peak doesn't depend on where
        // the measuring begins.
        clip->samples.assign(2 * 4800, 0.5f);
        auto& source = runner_->engine().scene().create("Tone").add<AudioSource>();
        source.clip = clip;
        source.loop = true;
        source.setBus(bus);
        source.play();
        return source;
    }
    // The captured audio keeps growing, so the measuring starts at its present end and takes in
    // three new frames. With no new samples the result is 0, the same as silence.
    float loudnessOfNextFrames() {
        const std::size_t from = runner_->audio().size();
        runner_->step(3);
        float peak = 0;
        for (std::size_t i = from; i < runner_->audio().size(); ++i)
            peak = std::max(peak, std::abs(runner_->audio()[i]));
        return peak;
    }
    // The name must exist in the scene: findNamed gives null for a missing one, and it is
    // dereferenced here.
    void tapUi(std::string_view name) { runner_->tap(*findNamed(runner_->engine().scene(), name)); }
    // Hides the inherited slide so that the touch goes to this class's own runner. Press and
    // release both come before a single step here.
    void slide(std::string_view slider, float share) {
        const Rect r = findNamed(runner_->engine().scene(), slider)->get<ui::RectTransform>()->rect();
        runner_->pointerDownCanvas({r.x + r.w * share, canvasHeight() - r.center().y});
        runner_->pointerUp();
        runner_->step();
    }
    std::unique_ptr<HeadlessRunner> runner_;
};

TEST_F(VolumeHeard, ASliderChangesWhatTheMixerPlaysFromTheNextFrame) {
    struct Case {
        const char* slider;
        AudioBus bus;
        float share;
        float heard;  // of the full level
    };
    // The tone peaks at 0.5, so the first case expects 0.25 and the fourth silence. The last mutes
    // music while the tone is on the effects bus, and still expects 0.5.
    const Case cases[] = {
        {"Music Volume", AudioBus::Music, 0.5f, 0.5f},   {"Effects Volume", AudioBus::Effects, 0.25f, 0.25f},
        {"Master Volume", AudioBus::Music, 0.5f, 0.5f},  {"Master Volume", AudioBus::Effects, 0.0f, 0.0f},
        {"Music Volume", AudioBus::Effects, 0.0f, 1.0f},  // the other bus is left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.slider) + " at " + std::to_string(c.share));
        resetClassWide();
        // A new runner for each case keeps volumes from piling up: with music still at half from
        // the first case, the third would measure 0.25 as its full level.
        start();
        tapUi("Settings Button");
        runner_->step(30);  // the click has died away
        AudioSource& source = tone(c.bus);
        const float full = loudnessOfNextFrames();
        // Must hold before the slide: if the tone never sounded, the case that expects silence
        // would pass for nothing.
        ASSERT_NEAR(full, 0.5f, 0.01f);
        slide(c.slider, c.share);
        runner_->step(30);  // past the click the effects slider plays
        EXPECT_NEAR(loudnessOfNextFrames(), full * c.heard, 0.01f);
        source.stop();
    }
}

TEST_F(VolumeHeard, StoredVolumesAreAppliedAtStartUp) {
    Prefs& p = runner_->engine().prefs();
    Settings s;
    s.masterVolume = 80;
    s.musicVolume = 50;
    s.effectsVolume = 10;
    s.save(p);
    // What the game does as it starts, in a window or headless.
    Settings::load(p).applyVolumes(runner_->engine().mixer());
    AudioSource& music = tone(AudioBus::Music);
    // Master and bus volumes multiply: 0.5 * 0.8 * 0.5 is 0.2 for music, and 0.5 * 0.8 * 0.1 is
    // 0.04 for effects below.
    EXPECT_NEAR(loudnessOfNextFrames(), 0.5f * 0.8f * 0.5f, 0.01f);
    // Stopped and stepped past before the second tone, or the music's 0.2 would be in the peak
    // measured for effects.
    music.stop();
    runner_->step();
    tone(AudioBus::Effects);
    EXPECT_NEAR(loudnessOfNextFrames(), 0.5f * 0.8f * 0.1f, 0.01f);
}

TEST_F(SettingsPanelTest, AColumnTakesTheNextKeyUnlessItIsTakenOrKeptForTheGame) {
    openMainMenu();
    openFromMainMenu();
    EXPECT_EQ(label("Column Key 1/Text"), "D");

    // Columns are numbered from 1 on screen and from 0 in columnKeys, so column 2 is
    // columnKeys[1].
    tap("Column Key 2");
    EXPECT_TRUE(shown("Column Key 2 Waiting"));
    EXPECT_EQ(message(), "Press a key for column 2");

    struct Refused {
        const char* key;
        const char* why;
    };
    // One tap serves all four keys, because a refusal leaves the column waiting.
    for (const Refused r :
         {Refused{"J", "J is already column 3"}, Refused{"F11", "F11 is kept for the game: pick another key"},
          Refused{"Return", "Return is kept for the game: pick another key"},
          Refused{"Left Shift", "Left Shift can't be a column key"}}) {
        SCOPED_TRACE(r.key);
        runner().keyDown(r.key);
        runner().step();
        EXPECT_EQ(message(), r.why);
        EXPECT_EQ(stored().columnKeys[1], "F") << "nothing changes";
        EXPECT_TRUE(shown("Column Key 2 Waiting")) << "still waiting for a key";
        EXPECT_TRUE(shown("Settings Panel"));
    }

    // Down and up fall before the same step, so a press shorter than a frame still has to bind.
    runner().keyDown("G");
    runner().keyUp("G");
    runner().step();
    EXPECT_EQ(stored().columnKeys[1], "G");
    EXPECT_EQ(label("Column Key 2/Text"), "G");
    EXPECT_FALSE(shown("Column Key 2 Waiting"));
    EXPECT_EQ(message(), "Column 2 is now G");

    // Not waiting: keys change nothing.
    runner().keyDown("H");
    runner().step();
    // The whole array is compared, so a stray H in any column would show.
    EXPECT_EQ(stored().columnKeys, (std::array<std::string, 4>{"D", "G", "J", "K"}));

    // A second tap on the waiting key gives up.
    tap("Column Key 4");
    tap("Column Key 4");
    // L is free and not refused, so it would be bound if the column were still waiting.
    runner().keyDown("L");
    runner().step();
    EXPECT_EQ(stored().columnKeys[3], "K");

    // Esc is the way back, also while a column waits: the panel closes and binds nothing.
    tap("Column Key 1");
    runner().keyDown("Escape");
    runner().step();
    EXPECT_FALSE(shown("Settings Panel"));
    EXPECT_EQ(stored().columnKeys[0], "D");
    EXPECT_EQ(sceneIndex(), kMainMenuScene);
    EXPECT_FALSE(shown("Quit Panel")) << "one step back, not two";
}

TEST_F(SettingsPanelTest, TheVibrationSwitchIsThereOnlyWhereTheDeviceCanVibrate) {
    openMainMenu();
    // With the panel closed, shown() would be false either way; null means the switch is not in
    // the scene at all.
    EXPECT_EQ(findNamed(scene(), "Vibration Switch"), nullptr) << "a desktop has no vibrator";

    // Set before the menu is loaded again, so the new scene starts with a device that can vibrate.
    Device::setCanVibrate(true);
    openMainMenu();
    openFromMainMenu();
    ASSERT_TRUE(shown("Vibration Switch"));
    EXPECT_TRUE(object("Vibration Switch").get<ui::Toggle>()->isOn());
    tap("Vibration Switch");
    // This switch acts on a static in ScoreManager, so the check reads that and not stored().
    EXPECT_FALSE(ScoreManager::isActiveVibrate);
    EXPECT_FALSE(store().hasKey("settings.vibration")) << "not stored";
    tap("Vibration Switch");
    EXPECT_TRUE(ScoreManager::isActiveVibrate);
}

// A suite of its own, so a test filter can pick or skip the picture apart from the checks.
class SettingsScreenshot : public SettingsPanelTest {};

TEST_F(SettingsScreenshot, Panel) {
    withText_ = true;
    // Three different levels, with master left at its default, put each slider's handle at a
    // different place in the picture.
    openMainMenu([](Prefs& p) {
        Settings s;
        s.musicVolume = 70;
        s.effectsVolume = 45;
        s.save(p);
    });
    openFromMainMenu();
    // Leaves column 3 waiting, so the picture includes that state and its message.
    tap("Column Key 3");
    runner().step(2);
    saveScreenshot(runner(), screenshotDir("settings"), "settings_panel", 10000);
}

}  // namespace
}  // namespace tf::test
