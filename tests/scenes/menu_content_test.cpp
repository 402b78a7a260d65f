// The song menu's content: the music-button table against the song table, and what the loader
// says about a malformed row.
#include <gtest/gtest.h>

#include <fstream>

#include "songmenu/music_button_table.h"
#include "soundgen/content_sounds.h"

namespace tf::content {
namespace {

// Checks the menu's tables for the relations the menu depends on, then checks the loader's wording
// for broken ones. The first test reads the tables through the content accessors. The fixture
// instead writes a small music_buttons.tsv to a temporary folder, loads it from there and hands
// back the exception text, which the last test compares whole, line number included.
TEST(MenuContent, TheTablesFitTheMenuLayout) {
    const auto& songs = content::songs();
    const auto& buttons = musicButtons();
    ASSERT_GE(songs.size(), 8u);
    // The menu's slot formulas agree only with exactly one music button more than songs.
    EXPECT_EQ(buttons.size(), songs.size() + 1);
    EXPECT_EQ(songs[0].price, 0) << "a fresh install can play at once";
    EXPECT_EQ(buttons[0].price, 0);
    EXPECT_GE(hitSounds().size(), 6u);
    // Compares each pair of buttons once. Sharing a theme or a particle colour is allowed; sharing
    // both fails.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        for (std::size_t k = 0; k < i; ++k)
            EXPECT_FALSE(buttons[i].theme == buttons[k].theme &&
                         buttons[i].particleColor == buttons[k].particleColor)
                << buttons[i].name << " looks like " << buttons[k].name;
}

class MusicButtonTableErrors : public ::testing::Test {
protected:
    std::filesystem::path dir_ = std::filesystem::path(::testing::TempDir()) / "menu-content";
    std::string loadError(const std::string& rows) {
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ / "music_buttons.tsv")
            << "# a comment\nname\ttheme\tparticle\tbonus\tprice\tcurrency\n"
            << rows;
        try {
            loadMusicButtons(dir_);
        } catch (const std::runtime_error& e) {
            // Only runtime_error becomes a result; an exception of another type fails the test.
            return e.what();
        }
        return "";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
};

TEST_F(MusicButtonTableErrors, EachProblemNamesItsLine) {
    struct Case {
        const char* rows;
        const char* error;
    };
    const Case cases[] = {
        {"Neon\t0\t7FF3FF\t1\t0\tgold\n", ""},
        {"Neon\t10\t7FF3FF\t1\t0\tgold\n",
         "music_buttons.tsv:3: theme must be a whole number from 0 to 9, not '10'"},
        {"Neon\t0\t7FF3F\t1\t0\tgold\n",
         "music_buttons.tsv:3: particle must be a colour RRGGBB, not '7FF3F'"},
        {"Neon\t0\tGGGGGG\t1\t0\tgold\n",
         "music_buttons.tsv:3: particle must be a colour RRGGBB, not 'GGGGGG'"},
        {"Neon\t0\t7FF3FF\t0\t0\tgold\n",
         "music_buttons.tsv:3: bonus must be a whole number from 1 to 1000, not '0'"},
        {"Neon\t0\t7FF3FF\t1\t-5\tgold\n",
         "music_buttons.tsv:3: price must be a whole number from 0 to 1000000000, not '-5'"},
        {"Neon\t0\t7FF3FF\t1\t0\tgems\n",
         "music_buttons.tsv:3: currency must be 'gold' or 'dia', not 'gems'"},
        {"Neon\t0\t7FF3FF\t1\t0\n", "music_buttons.tsv:3: expected 6 tab-separated fields, found 5"},
        {"Neon\t0\t7FF3FF\t1\t0\tgold\n\t0\t7FF3FF\t1\t0\tgold\n", "music_buttons.tsv:4: empty name"},
        {"", "music_buttons.tsv:2: no music buttons"},
    };
    for (const Case& c : cases) EXPECT_EQ(loadError(c.rows), c.error) << c.rows;
}

}  // namespace
}  // namespace tf::content
