// What a player reads on the menus: nothing lies over a control, words are drawn at a size that
// can be read, one kind of label has one size, a preview button says what a press does, and
// prices are grouped by thousands like every other figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "art/catalog.h"
#include "content/tables.h"
#include "platform/ui/text_cache.h"
#include "platform/ui/ui.h"
#include "progress/balance.h"
#include "progress/keys.h"
#include "songmenu/music_button_table.h"
#include "songmenu/select_music_controller.h"
#include "support/melody_test_support.h"

namespace tf::test {
namespace {

bool overlap(const Rect& a, const Rect& b) {
    return std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x) > 1 &&
           std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y) > 1;
}

class ScreensLook : public MelodyTest {
protected:
    void SetUp() override { withText_ = true; }
    Rect rectOf(const std::string& path) { return object(path).get<ui::RectTransform>()->rect(); }
    // The height in canvas pixels a label's words are drawn at: labels shrink to fit their box.
    float drawnSize(const ui::Text& t) {
        const Image* img = runner().engine().text().get(t.text, t.fontSize, t.bold);
        if (!img) return 0;
        const Rect r = t.gameObject().get<ui::RectTransform>()->rect();
        const float k = std::min({1.f, r.w / float(img->width()), r.h / float(img->height())});
        return float(t.fontSize) * k;
    }
    void enterSongMenu(const std::vector<std::string>& ownSongTitles = {}) {
        launch(kMainMenuScene, {}, [&](Prefs& p) {
            for (const char* key : {keys::TSplash, keys::T4, keys::T5}) p.setInt(key, 1);
            // Songs the player imported on an earlier launch, as the import leaves them.
            p.setInt("ozelSarkiSayisi", int(ownSongTitles.size()));
            for (std::size_t k = 0; k < ownSongTitles.size(); ++k) {
                p.setString("ozelSarkiDosya" + std::to_string(k), "own-" + std::to_string(k) + ".mid");
                p.setString("ozelSarkiAd" + std::to_string(k), ownSongTitles[k]);
            }
        });
        tap("Songs Button");
        settle();
        ASSERT_EQ(sceneIndex(), kSongMenuScene);
    }
};

TEST_F(ScreensLook, TheComposersImportAndShareAreReadableAndClearOfTheBalances) {
    openMenu();
    compose({1});
    ASSERT_TRUE(shown("Note Panel"));
    for (const char* button : {"Import Melody Button", "Share Button"}) {
        SCOPED_TRACE(button);
        for (const char* chip : {"Gold Chip", "Diamonds Chip"})
            EXPECT_FALSE(overlap(rectOf(button), rectOf(chip))) << chip;
        const ui::Text* label = object(button).findChild("Text")->get<ui::Text>();
        EXPECT_GE(drawnSize(*label), 18) << "'" << label->text << "' is drawn too small to read";
    }
}

TEST_F(ScreensLook, TheSavedInASlotNoticeLeavesTheGameModeButtonsClear) {
    openMenu();
    composeAndSave({1, 2, 3});
    tap("Keep In Slot");
    tap("Save Slot 1");
    ASSERT_TRUE(shown("Toast"));
    ASSERT_TRUE(shown("Scored Game"));
    for (const char* button : {"Scored Game", "Free Play", "Keep In Slot"})
        EXPECT_FALSE(overlap(rectOf("Toast"), rectOf(button))) << button;
}

// A crossed-out speaker reads as "sound off": at rest a preview button shows a speaker (press to
// hear), while its song plays a pause (press to stop).
TEST_F(ScreensLook, APreviewButtonShowsWhatAPressDoes) {
    enterSongMenu();
    auto icon = [&](int n) {
        return object("Song Row " + std::to_string(n) + "/Speaker/Icon").get<ui::Image>()->sprite;
    };
    for (int n = 0; n < int(content::songs().size()); ++n) EXPECT_EQ(icon(n), art::sprite("speaker.on")) << n;
    tap("Song Row 1/Speaker");
    EXPECT_EQ(icon(1), art::sprite("pause.icon"));
    EXPECT_EQ(icon(0), art::sprite("speaker.on"));
    tap("Song Row 1/Speaker");
    EXPECT_EQ(icon(1), art::sprite("speaker.on"));
}

// Every song title is drawn at one size, one line or two, the player's own songs' too.
TEST_F(ScreensLook, EverySongTitleHasOneSize) {
    const std::vector<std::string> own = {"Morning Walk", "Sunday Morning at the Lake"};
    enterSongMenu(own);
    std::vector<std::string> rows;
    for (int n = 0; n < int(content::songs().size()); ++n) rows.push_back("Song Row " + std::to_string(n));
    for (std::size_t k = 0; k < own.size(); ++k) rows.push_back("My Song Row " + std::to_string(k));
    std::vector<std::pair<float, std::string>> sizes;
    for (const std::string& path : rows) {
        GameObject& row = object(path);
        for (int i = 0; i < row.childCount(); ++i)
            if (row.child(i)->name == "Title") {
                const ui::Text& title = *row.child(i)->get<ui::Text>();
                sizes.emplace_back(drawnSize(title), path + " '" + title.text + "'");
            }
    }
    ASSERT_GE(sizes.size(), rows.size());
    const auto [least, most] = std::minmax_element(sizes.begin(), sizes.end());
    EXPECT_GE(least->first, most->first - 0.5f) << least->second << " at " << least->first << " px, "
                                                << most->second << " at " << most->first << " px";
}

// Prices are figures like the balances beside them: "1,500", not "1500", and the separator
// does not shrink a price below the others in the list.
TEST_F(ScreensLook, PricesAreGroupedByThousandsLikeTheBalances) {
    enterSongMenu();
    std::vector<float> sizes;
    for (int n = 0; n < int(content::songs().size()); ++n) {
        const int price = content::songs()[std::size_t(n)].price;
        if (price == 0) continue;
        const ui::Text& label =
            *object("Song Row " + std::to_string(n) + "/Lock Cover/Price").get<ui::Text>();
        EXPECT_EQ(label.text, balanceText(price));
        sizes.push_back(drawnSize(label));
    }
    ASSERT_FALSE(sizes.empty());
    const auto [least, most] = std::minmax_element(sizes.begin(), sizes.end());
    EXPECT_GE(*least, *most - 0.5f) << "prices from " << *least << " to " << *most << " px";
    tap("Song Row 0");
    for (int j = 1; j < int(content::musicButtons().size()); ++j)
        EXPECT_EQ(object("Music Button " + std::to_string(j) + "/Lock Cover/Price").get<ui::Text>()->text,
                  balanceText(content::musicButtons()[std::size_t(j)].price));
}

}  // namespace
}  // namespace tf::test
