// Balances as every scene shows them: thousands apart, and clear of their coin or diamond icon
// all the way to 10,000,000.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "backends/headless/headless_runner.h"
#include "melody/notes_menu_spawn_controls.h"
#include "platform/core/engine.h"
#include "platform/ui/text_cache.h"
#include "platform/ui/ui.h"
#include "progress/balance.h"
#include "progress/keys.h"
#include "scenes/shared/scenes.h"
#include "songgame/ready_music_game_controller.h"
#include "songmenu/select_music_controller.h"
#include "support/menu_test_support.h"

namespace tf::test {
namespace {

TEST(BalanceText, PutsThousandsApart) {
    // The pairs cover both sides of the first comma, a sign ahead of the digits, and the int32
    // limits. The LL suffix keeps 2147483648 a signed 64-bit value before the minus is applied.
    const std::pair<std::int64_t, const char*> cases[] = {{0, "0"},
                                                          {999, "999"},
                                                          {1000, "1,000"},
                                                          {-1500, "-1,500"},
                                                          {12345, "12,345"},
                                                          {10000000, "10,000,000"},
                                                          {2147483647, "2,147,483,647"},
                                                          {-2147483648LL, "-2,147,483,648"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(balanceText(value), text);
}

class BalanceLabels : public MenuTest {
protected:
    // Where the label's text is drawn: labels shrink to fit their box and sit at its right.
    struct Drawn {
        Rect rect;
        float scale;
    };
    // Works out the visible text from its rendered image, not from the label's box, which may be
    // wider. For a box at x 40, 100 wide and tall enough, an 80-wide image keeps scale 1 and
    // starts at 60; a 200-wide one is halved and starts at 40. The returned scale is the effective
    // font size, so size 40 halved gives 20.
    Drawn drawn(const ui::Text& t) {
        const Rect box = t.gameObject().get<ui::RectTransform>()->rect();
        const Image* img = runner().engine().text().get(t.text, t.fontSize, t.bold);
        EXPECT_NE(img, nullptr);
        // EXPECT_NE does not stop the function, so this return keeps the null image from being
        // read. Its scale of 1 also fails the caller's size check.
        if (!img) return {box, 1};
        const float w = float(img->width()), h = float(img->height());
        // The 1 in the list means text is only ever shrunk, never enlarged to fill its box.
        const float k = std::min({1.f, box.w / w, box.h / h});
        return {{box.x + box.w - w * k, box.y, w * k, box.h}, k * float(t.fontSize)};
    }
};

TEST_F(BalanceLabels, TenMillionStaysClearOfItsIconInEveryScene) {
    // drawn() measures rendered text images, so this test needs text turned on.
    withText_ = true;
    for (const int scene :
         {kMainMenuScene, kSongMenuScene, kMelodyMenuScene, kSongGameScene, kScoredMelodyScene}) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        // Must come before the assignments below, which set class-wide state for this scene. That
        // state outlives a scene, so each round starts by clearing what the last one left.
        resetClassWide();
        SelectMusicController::musicListValue = 0;
        ReadyMusicGameController::isReadyGame = scene == kSongGameScene;
        ReadyMusicGameController::isTimeActive = scene == kScoredMelodyScene;
        NotesMenuSpawnControls::createUserNota = {1, 3, 5};
        launch(scene, {}, [](Prefs& p) {
            p.setInt(keys::EnYuksekSkor, 10000000);
            p.setInt(keys::diaSkor, 10000000);
            p.setInt(keys::TSplash, 1);
            p.setInt(keys::ReadyTutorials, 1);
        });
        runner().step(2);
        for (const char* name : {"Gold", "Diamonds"}) {
            SCOPED_TRACE(name);
            GameObject& chip = object(std::string(name) + " Chip");
            const ui::Text& label = *object(std::string(name) + " Chip/" + name).get<ui::Text>();
            EXPECT_EQ(label.text, "10,000,000");
            const Rect icon = object(std::string(name) + " Chip/Icon").get<ui::RectTransform>()->rect();
            const Drawn text = drawn(label);
            // With an icon at x 10 and 30 wide, the digits may start no further left than 46.
            EXPECT_GE(text.rect.x, icon.x + icon.w + 6) << "a gap between the icon and the number";
            // Shrinking alone could make any number clear the icon, so a lower limit on the drawn
            // size is checked too.
            EXPECT_GE(text.scale, 20) << "the number is still easy to read";
            const Rect box = chip.get<ui::RectTransform>()->rect();
            // drawn() puts the text's right edge on the label box's right edge, so this fails when
            // that box sticks out of the chip.
            EXPECT_LE(text.rect.x + text.rect.w, box.x + box.w) << "inside its chip";
        }
    }
}

}  // namespace
}  // namespace tf::test
