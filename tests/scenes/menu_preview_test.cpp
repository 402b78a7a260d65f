// Song previews with their speaker icons, and the hit-sound list the song game draws from.
#include "progress/keys.h"
#include "scenes/shared/scenes.h"
#include "songmenu/select_beat_controller.h"
#include "songmenu/select_music_controller.h"
#include "soundgen/content_sounds.h"
#include "support/menu_test_support.h"
#include "tiles/score_manager.h"

namespace tf::test {
namespace {

// Taps the speaker buttons and the hit-sound rows of the song menu, then compares icons, audio and
// the shared clip list with what the presses should have done. The first fixture launches the song
// menu scene directly with two tutorial keys already set; the second builds on it and opens the
// hit-sound panel. ScoreManager::hitClipsList and SelectMusicController::rpm are class-wide, so
// they outlive the scene objects, and the last test checks that a new visit empties the list.
class PreviewTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        launch(kSongMenuScene, {}, [](Prefs& p) {
            p.setInt(keys::TSplash, 1);
            p.setInt(keys::T4, 1);
        });
    }
    SelectMusicController& chooser() { return *object("Song Menu").get<SelectMusicController>(); }
    void pressSpeaker(int n) { tap("Song Row " + std::to_string(n) + "/Speaker"); }
    // Which speaker icons show "on", as a string of song numbers.
    std::string iconsOn() {
        // An icon counts as on when its sprite is the chooser's soundOn, so buttons 0 and 2 lit
        // would give "02" and none lit gives an empty string.
        std::string on;
        for (std::size_t n = 0; n < chooser().clipButtonsImage.size(); ++n)
            if (chooser().clipButtonsImage[n]->sprite == chooser().soundOn) on += std::to_string(n);
        return on;
    }
    bool playing() { return chooser().mainSource->isPlaying(); }
};

TEST_F(PreviewTest, APressPlaysASecondPressOnTheSameSongStopsItUntilAnotherWasPressed) {
    struct Press {
        int song;
        const char* iconsOn;  // after the press
        bool playing;
    };
    // The fourth press is the telling one: song 1 was stopped by the third, and pressing it again
    // leaves it silent, so this is no plain toggle. Pressing song 0 then plays again.
    const Press presses[] = {{0, "0", true}, {1, "1", true}, {1, "", false}, {1, "", false}, {0, "0", true}};
    for (const Press& p : presses) {
        pressSpeaker(p.song);
        SCOPED_TRACE("after pressing song " + std::to_string(p.song));
        EXPECT_EQ(iconsOn(), p.iconsOn);
        EXPECT_EQ(playing(), p.playing);
    }
}

TEST_F(PreviewTest, APreviewThatEndsByItselfKeepsItsIconOn) {
    pressSpeaker(2);
    // One second past the preview's own length, so the clip runs out with no press to stop it.
    runner().stepSeconds(content::songs()[2].previewSeconds + 1);
    EXPECT_FALSE(playing());
    EXPECT_EQ(iconsOn(), "2");
}

TEST_F(PreviewTest, APreviewIsNotAChoice) {
    pressSpeaker(3);
    EXPECT_FALSE(store().hasKey(keys::LastMusic));
    EXPECT_EQ(SelectMusicController::rpm, 0.f);
}

class HitSoundTest : public PreviewTest {
protected:
    void SetUp() override {
        PreviewTest::SetUp();
        tap("Sounds Button");
        tap("BeatTutorial/Bubble/Close");
    }
    std::string row(int i) { return "Hit Sound " + std::to_string(i); }
    int inList(const ClipPtr& clip) {
        const auto& l = ScoreManager::hitClipsList;
        // Counts entries, not presence, because the list may hold the same clip more than once.
        return int(std::count(l.begin(), l.end(), clip));
    }
    bool marked(int i) {
        return object(row(i) + "/Mark").get<ui::Image>()->sprite ==
               object("Hit Sound Panel").get<SelectBeatController>()->selectedImage;
    }
};

TEST_F(HitSoundTest, AddingTwiceMakesTwoEntriesAndOneRemovalTakesOutOne) {
    const ClipPtr clip = content::hitSound(2);
    ASSERT_TRUE(ScoreManager::hitClipsList.empty()) << "each visit starts with the menu's defaults";
    tap(row(2) + "/Add");
    tap(row(2) + "/Add");
    EXPECT_EQ(inList(clip), 2);
    EXPECT_EQ(ScoreManager::hitClipsList.size(), 2u);
    EXPECT_TRUE(marked(2));
    EXPECT_EQ(object(row(2) + "/Count").get<ui::Text>()->text, "x2");

    tap(row(2) + "/Remove");
    EXPECT_EQ(inList(clip), 1);
    EXPECT_FALSE(marked(2)) << "the mark follows the last press, not the list";

    // The first of these takes out the last entry; the second finds none left and must do no harm.
    tap(row(2) + "/Remove");
    tap(row(2) + "/Remove");
    EXPECT_TRUE(ScoreManager::hitClipsList.empty());
}

TEST_F(HitSoundTest, RemovingASoundThatIsNotInTheListLeavesTheOthers) {
    tap(row(0) + "/Add");
    // Sound 4 was not added, so the entry of sound 0 must survive.
    tap(row(4) + "/Remove");
    ASSERT_EQ(ScoreManager::hitClipsList.size(), 1u);
    EXPECT_EQ(ScoreManager::hitClipsList[0], content::hitSound(0));
}

TEST_F(HitSoundTest, TheListStartsOverOnTheNextVisit) {
    tap(row(1) + "/Add");
    tap("Hit Sound Panel/Back");
    EXPECT_FALSE(shown("Hit Sound Panel"));
    EXPECT_EQ(ScoreManager::hitClipsList.size(), 1u) << "the list is kept while the menu is open";
    tap("Home Button");
    settle();
    tap("Songs Button");
    settle();
    EXPECT_TRUE(ScoreManager::hitClipsList.empty());
}

}  // namespace
}  // namespace tf::test
