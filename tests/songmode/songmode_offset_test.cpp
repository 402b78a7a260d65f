// SONG mode's audio offset in the settings panel: 10 ms steps, and the tap-along that finds it
// from the player's taps on a click track, through pointer events and keys.
#include "platform/audio/audio.h"
#include "progress/keys.h"
#include "progress/settings.h"
#include "progress/settings_panel.h"
#include "scenes/shared/scenes.h"
#include "songmode/offset_calibration.h"
#include "support/menu_test_support.h"

namespace tf::test {
namespace {

class AudioOffset : public MenuTest {
protected:
    void openSettings() {
        launch(kMainMenuScene, {}, [](Prefs& p) { p.setInt(keys::TSplash, 1); });
        tap("Settings Button");
        ASSERT_TRUE(shown("Settings Panel"));
    }
    int stored() { return Settings::load(store()).audioOffsetMs; }
    std::string label(std::string_view path) { return object(path).get<ui::Text>()->text; }
};

TEST_F(AudioOffset, StepsOfTenMillisecondsAreStoredAtOnce) {
    openSettings();
    EXPECT_EQ(label("Audio Offset Value"), "0 MS");
    tap("Audio Offset More");
    tap("Audio Offset More");
    EXPECT_EQ(stored(), 20);
    EXPECT_EQ(label("Audio Offset Value"), "+20 MS");
    for (int i = 0; i < 5; ++i) tap("Audio Offset Less");
    EXPECT_EQ(stored(), -30);
    EXPECT_EQ(label("Audio Offset Value"), "-30 MS");
}

// Taps that come a steady time after each click (one stray among them) give that time as the
// offset; the count-in's clicks are not counted; the other settings keep it.
TEST_F(AudioOffset, TheTapAlongFindsHowLateThePlayerTaps) {
    struct Case {
        const char* name;
        double late;
        bool keys;
    };
    for (const Case c : {Case{"late, pointer", 0.080, false}, Case{"early, keys", -0.050, true}}) {
        SCOPED_TRACE(c.name);
        openSettings();
        tap("Audio Offset Tap");
        ASSERT_TRUE(shown("Audio Offset Panel"));
        auto& calibration = *object("Audio Offset Panel").get<songmode::OffsetCalibration>();
        runner().step();
        // A tap in the count-in counts for nothing.
        auto tapAt = [&](double seconds) {
            for (int f = 0; f < 600 && calibration.clicks->playedSeconds() < seconds; ++f) runner().step();
            if (c.keys) {
                runner().keyDown("Space");
                runner().step();
                runner().keyUp("Space");
            } else {
                runner().tap(object("Audio Offset Pad"));
            }
        };
        const double first = songmode::OffsetCalibration::kFirstClickSeconds;
        tapAt(first + c.late + songmode::kCalibrationBeatSeconds);
        EXPECT_EQ(label("Audio Offset Progress"), "TAP WITH THE CLICKS");
        for (int beat = songmode::kCalibrationCountIn;
             beat < songmode::kCalibrationCountIn + songmode::kCalibrationTaps; ++beat) {
            const double stray = beat == 4 ? 0.2 : 0;  // one tap well off the beat
            tapAt(first + beat * songmode::kCalibrationBeatSeconds + c.late + stray);
        }
        runner().step();
        // The clock moves a frame at a time (plus a block of the mixer): that much either way.
        const int tolerance = int(1000.0 / 60 + 1000.0 * Mixer::kBlockFrames / kAudioRate) + 1;
        EXPECT_NEAR(stored(), int(c.late * 1000), tolerance);
        EXPECT_EQ(label("Audio Offset Progress"), "OFFSET " + SettingsPanel::audioOffsetText(stored()));
        EXPECT_EQ(label("Audio Offset Value"), SettingsPanel::audioOffsetText(stored()));
        const int found = stored();
        tap("Audio Offset Done");
        EXPECT_FALSE(shown("Audio Offset Panel"));
        tap("Count-In Switch");
        EXPECT_EQ(stored(), found) << "a later change of another setting keeps the offset";
    }
}

}  // namespace
}  // namespace tf::test
