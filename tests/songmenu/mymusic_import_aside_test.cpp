// An import runs beside the menu: its bar fills while frames go on, CLOSE and the rest of the menu
// answer meanwhile, CANCEL (or leaving the menu) stops it with nothing left behind, and a refused
// file says why in the panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/paths.h"
#include "support/my_songs_test_support.h"

namespace tf::test {
namespace {

class ImportAside : public MySongsMenuTest {
protected:
    fs::path previousCache = paths::cacheDir();

    // A sound cache of the test's own: a song rendered by an earlier run would not render at all.
    ImportAside() {
        fs::create_directories(folders.file("cache"));
        paths::overrideCacheDir(folders.file("cache"));
    }
    ~ImportAside() override { paths::overrideCacheDir(previousCache); }
};

bool neverEmpties(const std::vector<float>& fills) {
    for (std::size_t i = 1; i < fills.size(); ++i)
        if (fills[i] < fills[i - 1]) return false;
    return true;
}

TEST_F(ImportAside, TheBarFillsWhileTheMenuAnswersAndCancelLeavesNothingBehind) {
    TF_NEED_TOOL("csvmidi", "midicsv");
    TF_NEED_TOOL("abc2midi", "abcmidi");
    const fs::path song = longSong();
    const fs::path walk = abcToMidi(fixture("morning_walk.abc"), folders.file("walk.mid"));
    openSongMenu();
    const auto sounds = [&] {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folders.file("cache") / "sounds", ec))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto soundsBefore = sounds();
    startImportThroughThePanel(song);
    ASSERT_TRUE(importRunning());
    EXPECT_TRUE(shown("Import Panel/Cancel"));
    EXPECT_FALSE(shown("Import Panel/Import")) << "one import at a time";
    EXPECT_EQ(object("Import Panel/Progress/Label").get<ui::Text>()->text, "Importing long_road.mid");

    std::vector<float> fills = untilRendering();
    ASSERT_TRUE(importRunning());
    // A second file waits for the first, which goes on showing.
    runner().dropFile(walk.string());
    runner().step(2);
    ASSERT_TRUE(shown("Import Notice"));
    EXPECT_EQ(notice(), "Cannot import walk.mid: another song is being imported; wait for it first");
    EXPECT_TRUE(importRunning());
    tap("Import Notice/Box/OK");
    // The menu answers meanwhile: CLOSE hides the panel and the import goes on; IMPORT shows it again.
    tap("Import Panel/Close");
    EXPECT_FALSE(shown("Import Panel"));
    runner().step(5);
    tap("Import Button");
    ASSERT_TRUE(importRunning()) << "the import went on while its panel was shut";
    for (int i = 0; i < 5; ++i) {
        runner().step();
        fills.push_back(fill());
    }
    EXPECT_TRUE(neverEmpties(fills));
    EXPECT_GT(fills.back(), 0.15f);
    EXPECT_LE(fills.back(), 1.f);

    tap("Import Panel/Cancel");
    untilImported();
    EXPECT_EQ(sceneIndex(), kSongMenuScene);
    EXPECT_TRUE(shown("Import Panel"));
    EXPECT_EQ(panelMessage(), "The import was cancelled");
    EXPECT_TRUE(shown("Import Panel/Import"));
    EXPECT_FALSE(shown("Import Panel/Cancel"));
    EXPECT_TRUE(nothingLeftBehind());
    EXPECT_EQ(sounds(), soundsBefore) << "no render of it is kept either";

    // The menu imports the next file as if nothing had happened.
    tap("Import Panel/Close");
    importThroughThePanel(walk);
    ASSERT_TRUE(shown("Import Notice"));
    EXPECT_EQ(notice(), "\"Morning Walk\" is now in your songs");
}

TEST_F(ImportAside, LeavingTheMenuMidImportStopsItAndLeavesNothingBehind) {
    TF_NEED_TOOL("csvmidi", "midicsv");
    const fs::path song = longSong();
    openSongMenu();
    startImportThroughThePanel(song);
    untilRendering();
    tap("Import Panel/Close");
    tap("Home Button");
    settle(10);
    ASSERT_EQ(sceneIndex(), kMainMenuScene);
    EXPECT_TRUE(nothingLeftBehind());

    // And a later visit neither finds nor finishes it.
    tap("Songs Button");
    settle();
    EXPECT_FALSE(shown("Import Panel"));
    EXPECT_EQ(findNamed(scene(), "My Song Row 0"), nullptr);
    EXPECT_TRUE(nothingLeftBehind());
}

TEST_F(ImportAside, ARefusedFileSaysWhyInThePanelAndTheBarGoes) {
    TF_NEED_TOOL("csvmidi", "midicsv");
    struct Case {
        std::string name;
        std::string bytes;  // none: the file is not there
        const char* problem;
    };
    const fs::path silent = csvToMidi(
        "0, 0, Header, 0, 1, 96\n1, 0, Start_track\n1, 0, Tempo, 500000\n1, 96, End_track\n"
        "0, 0, End_of_file\n",
        folders.file("silent.mid"));
    const std::vector<Case> cases = {
        {"letter.mid", "Dear friend, this is no music at all.", "this is not a MIDI file"},
        {"gone.mid", "", "there is no such file"},
        {"silent.mid", readFile(silent), "it has no notes to play"},
    };
    openSongMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folders.file(c.name);
        if (c.bytes.empty())
            fs::remove(file);
        else
            writeFile(file, c.bytes);
        startImportThroughThePanel(file);
        untilImported();
        ASSERT_TRUE(shown("Import Panel"));
        const std::string said = panelMessage();
        EXPECT_EQ(said.rfind("Cannot import " + c.name + ": ", 0), 0u) << said;
        EXPECT_NE(said.find(c.problem), std::string::npos) << said;
        EXPECT_TRUE(shown("Import Panel/Import"));
        EXPECT_FALSE(shown("Import Panel/Cancel"));
        EXPECT_TRUE(nothingLeftBehind());
        tap("Import Panel/Close");
    }
}

}  // namespace
}  // namespace tf::test
