#pragma once
// The song menu with the player's own songs, reached as a player reaches it, and imports made
// through its import panel. An import runs on a worker while frames go on, so a test steps frames
// until its progress bar goes, as the window would.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "content/tables.h"
#include "platform/ui/ui.h"
#include "progress/keys.h"
#include "progress/wrapped_text.h"
#include "scenes/shared/scenes.h"
#include "songmenu/my_songs.h"
#include "support/menu_test_support.h"
#include "support/my_music_test_support.h"

namespace tf::test {

class MySongsMenuTest : public MenuTest {
protected:
    OwnFolders folders;
    int M = int(content::songs().size());

    void openSongMenu() {
        launch(kMainMenuScene, {}, [](Prefs& p) {
            p.setInt(keys::TSplash, 1);
            p.setInt(keys::T4, 1);
            p.setInt(keys::T5, 1);
            p.setInt(keys::ReadyTutorials, 1);
        });
        tap("Songs Button");
        settle();
        ASSERT_EQ(sceneIndex(), kSongMenuScene);
    }
    bool importRunning() { return shown("Import Panel/Progress"); }
    // Frames until the import in progress has ended and its outcome shows. The bound only keeps a
    // hung worker from hanging the suite; a finished import ends the wait at once.
    void untilImported() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (importRunning() && std::chrono::steady_clock::now() < giveUp) {
            runner().step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(importRunning()) << "the import never ended";
        settle(10);  // a kept song reopens the menu
    }
    void startImportThroughThePanel(const fs::path& file) {
        tap("Import Button");
        ASSERT_TRUE(shown("Import Panel"));
        tap("Import Panel/Path");
        // What an earlier refused import left in the field goes, a key at a time.
        for (auto* field = object("Import Panel/Path").get<ui::InputField>();
             field && !field->text().empty();) {
            runner().backspace();
            runner().step();
        }
        runner().typeText(file.string());
        runner().step();
        tap("Import Panel/Import");
    }
    void importThroughThePanel(const fs::path& file) {
        startImportThroughThePanel(file);
        untilImported();
    }
    // Four minutes of chords over a bass at 120 beats a minute: its render takes seconds.
    fs::path longSong() {
        std::string csv =
            "0, 0, Header, 1, 1, 96\n1, 0, Start_track\n1, 0, Title_t, \"Long Road\"\n"
            "1, 0, Tempo, 500000\n1, 0, Program_c, 0, 0\n1, 0, Program_c, 1, 33\n";
        for (int beat = 0; beat < 480; ++beat) {
            const std::string on = std::to_string(beat * 96), off = std::to_string(beat * 96 + 90);
            const std::vector<std::pair<int, int>> notes = {
                {0, 60 + beat % 12}, {0, 64 + beat % 7}, {0, 67 + beat % 5}, {1, 36 + beat % 5}};
            for (const auto& [channel, key] : notes)
                csv += "1, " + on + ", Note_on_c, " + std::to_string(channel) + ", " + std::to_string(key) +
                       ", 90\n";
            for (const auto& [channel, key] : notes)
                csv += "1, " + off + ", Note_off_c, " + std::to_string(channel) + ", " + std::to_string(key) +
                       ", 0\n";
        }
        csv += "1, 46080, End_track\n0, 0, End_of_file\n";
        return csvToMidi(csv, folders.file("long_road.mid"));
    }
    float fill() { return object("Import Panel/Progress/Fill").get<ui::Image>()->fillAmount; }

    // Frames, each bar no emptier than the one before, until the bar shows the render under way.
    std::vector<float> untilRendering() {
        std::vector<float> seen;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (importRunning() && fill() <= 0.15f && std::chrono::steady_clock::now() < giveUp) {
            runner().step();
            seen.push_back(fill());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(importRunning()) << "the render ended before a frame saw it";
        return seen;
    }
    std::string notice() { return object("Import Notice/Text").get<WrappedText>()->text(); }
    std::string panelMessage() { return object("Import Panel/Message").get<WrappedText>()->text(); }
    bool nothingLeftBehind() {
        std::error_code ec;
        return !store().hasKey("ozelSarkiSayisi") && !store().hasKey(keys::med(songmenu::unlockSlotOf(0))) &&
               (!fs::exists(songmenu::mySongsFolder()) || fs::is_empty(songmenu::mySongsFolder(), ec));
    }
};

}  // namespace tf::test
