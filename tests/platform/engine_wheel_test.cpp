// The mouse wheel scrolls the list under the mouse, in the real menus, as a drag would: wheel
// lines towards the player show later rows, away from the player earlier ones, and a list stops at
// its ends. A wheel over anything that is no list moves nothing.
#include <gtest/gtest.h>

#include "platform/ui/camera.h"
#include "platform/ui/screen.h"
#include "progress/keys.h"
#include "support/melody_test_support.h"
#include "support/menu_test_support.h"

namespace tf::test {
namespace {

class MouseWheel : public MelodyTest {
protected:
    void openSongMenu() {
        launch(kMainMenuScene, {}, [](Prefs& p) {
            for (const char* key :
                 {keys::TSplash, keys::T4, keys::T5, keys::ReadyTutorials, keys::BeatTutorial})
                p.setInt(key, 1);
        });
        tap("Songs Button");
        settle();
        ASSERT_EQ(sceneIndex(), kSongMenuScene);
    }
    static Vec2 canvasCentre(GameObject& o) {
        const Vec2 c = o.get<ui::RectTransform>()->rect().center();
        return {c.x, canvasHeight() - c.y};
    }
    // Turns the wheel over the middle of `over`, then lets a frame run.
    void wheel(GameObject& over, float lines) {
        runner().wheel(canvasCentre(over), lines);
        runner().step();
    }
    float position(std::string_view list) {
        return object(list).get<ui::ScrollRect>()->verticalNormalizedPosition();
    }
    float top(std::string_view row) { return object(row).get<ui::RectTransform>()->rect().y; }
};

TEST_F(MouseWheel, ScrollsTheSongListAndTheHitSoundListFromAnywhereOverThemAndStopsAtTheEnds) {
    openSongMenu();
    struct Case {
        const char* open;  // a button that shows the list, or nothing
        const char* list;
        const char* firstRow;
        const char* thirdRow;
    };
    for (const Case& c : {Case{nullptr, "Song List", "Song Row 0", "Song Row 2"},
                          Case{"Sounds Button", "Hit Sound List", "Hit Sound 0", "Hit Sound 2"}}) {
        SCOPED_TRACE(c.list);
        if (c.open) {
            tap(c.open);
            settle();
        }
        GameObject& list = object(c.list);
        ASSERT_EQ(position(c.list), 1) << "a list opens at its top";
        const float rowAtTop = top(c.firstRow);

        wheel(list, -1);  // towards the player: later rows
        EXPECT_NEAR(top(c.firstRow) - rowAtTop, ui::ScrollRect::kPixelsPerWheelLine, 0.5f);
        EXPECT_LT(position(c.list), 1);
        // Over a row (a button) of the list, the list still scrolls.
        wheel(object(c.thirdRow), -0.5f);
        EXPECT_NEAR(top(c.firstRow) - rowAtTop, 1.5f * ui::ScrollRect::kPixelsPerWheelLine, 0.5f);

        wheel(list, -100);
        EXPECT_EQ(position(c.list), 0) << "the last rows, and no further";
        wheel(list, 100);
        EXPECT_EQ(position(c.list), 1);
        EXPECT_NEAR(top(c.firstRow), rowAtTop, 0.5f);
    }
}

TEST_F(MouseWheel, TheWheelMovesNothingOutsideAListNorAListUnderAnOpenPanel) {
    openSongMenu();
    wheel(object("Song List Panel/Title"), -3);  // the title above the song list
    EXPECT_EQ(position("Song List"), 1);
    tap("Sounds Button");
    settle();
    ASSERT_TRUE(shown("Hit Sound Panel"));
    // The song list lies under the panel's dimmed backdrop: the panel takes the wheel.
    runner().wheel({270, 180}, -3);
    runner().step();
    EXPECT_EQ(position("Song List"), 1);
}

TEST_F(MouseWheel, ScrollsTheComposersNoteRowsOverTheRowsAndOverTheirScrollBar) {
    openMenu();
    compose({1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6, 7, 1, 2});
    ASSERT_EQ(rows().size(), 16u);
    ASSERT_NEAR(position("Note List"), 0, 1e-4f) << "a new row scrolls the list to its end";

    wheel(object("Note List"), 1);
    const float afterRows = position("Note List");
    EXPECT_GT(afterRows, 0);
    wheel(object("Note Scrollbar"), 1);
    EXPECT_GT(position("Note List"), afterRows) << "the bar moves its list";
    wheel(object("Note List"), 100);
    EXPECT_EQ(position("Note List"), 1);
    EXPECT_NEAR(object("Note Scrollbar").get<ui::Scrollbar>()->value(), 1, 1e-4f);
}

}  // namespace
}  // namespace tf::test
