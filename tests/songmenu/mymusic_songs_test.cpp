// MIDI files as songs of the song game: imported through the song menu (typed into the import
// panel, or dropped on the window) and the command line, listed after the built-in songs with a
// "My song" mark, played, removed; hostile files refused with the file's name and the problem,
// leaving nothing behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "content/tables.h"
#include "platform/audio/audio.h"
#include "progress/keys.h"
#include "progress/wrapped_text.h"
#include "scenes/shared/scenes.h"
#include "songgame/song_manager.h"
#include "songmenu/my_songs.h"
#include "songmenu/select_music_controller.h"
#include "support/my_songs_test_support.h"
#include "support/screenshot_support.h"

namespace tf::test {
namespace {

// Bytes of a MIDI file put together by hand, for the files no tool would write.
std::string be32(std::uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string header(int format, int tracks, int division) {
    return std::string("MThd") + be32(6) + char(format >> 8) + char(format) + char(tracks >> 8) +
           char(tracks) + char(division >> 8) + char(division);
}
std::string track(const std::string& events) { return "MTrk" + be32(std::uint32_t(events.size())) + events; }
const std::string kEnd("\x00\xFF\x2F\x00", 4);
const std::string kNote("\x00\x90\x3C\x64\x83\x60\x80\x3C\x00", 9);  // C4 for one beat at 480
std::string tempo(std::uint32_t microseconds) {
    return std::string("\x00\xFF\x51\x03", 4) + char(microseconds >> 16) + char(microseconds >> 8) +
           char(microseconds);
}

class MySongs : public MySongsMenuTest {
protected:
    // Drags the song list up until its last row is in view, as a finger would.
    void scrollToTheEnd() {
        for (int i = 0; i < 4; ++i) {
            runner().pointerDownCanvas({270, 700});
            for (int y = 700; y >= 200; y -= 50) {
                runner().pointerMoveCanvas({270, float(y)});
                runner().step();
            }
            runner().pointerUp();
            runner().step(20);
        }
    }
};

TEST_F(MySongs, AnAbcTuneTypedIntoTheImportPanelBecomesASongListedAfterTheBuiltInOnes) {
    TF_NEED_TOOL("abc2midi", "abcmidi");
    const fs::path mid = abcToMidi(fixture("morning_walk.abc"), folders.file("walk.mid"));
    openSongMenu();
    importThroughThePanel(mid);

    ASSERT_EQ(sceneIndex(), kSongMenuScene) << "the menu opens again with the new song in its list";
    ASSERT_TRUE(shown("Import Notice"));
    EXPECT_EQ(notice(), "\"Morning Walk\" is now in your songs") << "the title comes from the track name";
    GameObject& row = object("My Song Row 0");
    EXPECT_EQ(row.findChild("Title")->get<ui::Text>()->text, "Morning Walk");
    EXPECT_TRUE(row.findChild("My Song Mark")->activeInHierarchy());
    GameObject& list = *row.parent();
    EXPECT_EQ(list.child(list.childCount() - 1), &row) << "after the built-in songs";
    EXPECT_TRUE(findNamed(scene(), "Song Row " + std::to_string(M - 1)));

    // The next song index, open, with a tile speed from its tempo (140 beats a minute).
    EXPECT_EQ(store().getString(keys::med(2 * M + 2)), keys::Acik);
    EXPECT_EQ(store().getInt("ozelSarkiHiz0"), 680);
    const auto copies =
        std::vector<fs::directory_entry>(fs::directory_iterator(songmenu::mySongsFolder()), {});
    ASSERT_EQ(copies.size(), 1u) << "the file is copied into the data folder";
    EXPECT_EQ(readFile(copies[0].path()), readFile(mid));
    fs::remove(mid);

    // Chosen like any song, then played: the song game loops the file's own music.
    tap("Import Notice/Box/OK");
    scrollToTheEnd();
    tap("My Song Row 0");
    ASSERT_TRUE(shown("Music Button Panel"));
    EXPECT_EQ(SelectMusicController::musicListValue, M);
    EXPECT_FLOAT_EQ(SelectMusicController::rpm, 6.8f);
    tap("Music Button 0");
    tap("Start Button");
    settle(10);
    ASSERT_EQ(sceneIndex(), kSongGameScene);
    ASSERT_TRUE(SongManager::Instance);
    const AudioSource& music = *SongManager::Instance->audioSource;
    ASSERT_TRUE(music.clip);
    EXPECT_TRUE(music.isPlaying());
    // Eight bars of four beats at 140 a minute: 13.7 s, and the last note's release.
    EXPECT_GT(music.clip->length(), 13.0);
    EXPECT_LT(music.clip->length(), 17.0);
}

TEST_F(MySongs, AFileWithoutATrackNameIsNamedAfterItsFileAndARemovedSongLeavesTheList) {
    TF_NEED_TOOL("csvmidi", "midicsv");
    const fs::path mid = csvToMidi(
        "0, 0, Header, 0, 1, 96\n"
        "1, 0, Start_track\n"
        "1, 0, Tempo, 1000000\n"  // 60 beats a minute: the slowest songs' speed
        "1, 0, Program_c, 0, 19\n"
        "1, 0, Note_on_c, 0, 60, 90\n1, 96, Note_off_c, 0, 60, 0\n"
        "1, 96, Note_on_c, 0, 64, 90\n1, 192, Note_off_c, 0, 64, 0\n"
        "1, 192, Note_on_c, 0, 67, 90\n1, 384, Note_off_c, 0, 67, 0\n"
        "1, 384, End_track\n0, 0, End_of_file\n",
        folders.file("church_organ.mid"));
    openSongMenu();
    importThroughThePanel(mid);
    ASSERT_TRUE(shown("My Song Row 0"));
    EXPECT_EQ(object("My Song Row 0/Title").get<ui::Text>()->text, "church organ");
    EXPECT_EQ(store().getInt("ozelSarkiHiz0"), 440);
    tap("Import Notice/Box/OK");

    scrollToTheEnd();
    tap("My Song Row 0/Remove");
    ASSERT_TRUE(shown("Remove Panel"));
    EXPECT_EQ(object("Remove Panel/Question").get<WrappedText>()->text(),
              "Remove \"church organ\" from your songs?");
    tap("Remove Panel/Box/Remove");
    EXPECT_FALSE(shown("My Song Row 0"));
    EXPECT_TRUE(fs::is_empty(songmenu::mySongsFolder())) << "its copy is deleted";
    EXPECT_NE(store().getString(keys::med(2 * M + 2)), keys::Acik);

    // Gone for good, and the next import takes the next index rather than the freed one.
    tap("Home Button");
    settle();
    tap("Songs Button");
    settle();
    EXPECT_EQ(findNamed(scene(), "My Song Row 0"), nullptr);
    importThroughThePanel(mid);
    EXPECT_TRUE(shown("My Song Row 1"));
    EXPECT_EQ(store().getString(keys::med(2 * M + 3)), keys::Acik);
}

// Real files name their tracks the way their sequencer does: the list shows the song's own name
// (the first track's), never a word any track of any song could carry.
TEST_F(MySongs, ASongIsCalledByItsSequenceNameOrElseByItsFileNeverByAGenericTrackName) {
    TF_NEED_TOOL("csvmidi", "midicsv");
    struct Case {
        std::string file;
        std::vector<std::string> trackNames;  // "" for a track without a name
        std::string title;
    };
    const std::vector<Case> cases = {
        {"some_file.mid", {"Moonlight Drive", "Melody 1", "Bass"}, "Moonlight Drive"},
        {"harbour_lights.mid", {"Track7", "Lead Vocal Line", "Drums"}, "harbour lights"},
        {"evening_bells.mid", {"", "Melody 1", "Bass"}, "evening bells"},
        {"old_mill.mid", {"Untitled", "Piano"}, "old mill"},
        {"garden_party.mid", {"MELODY_2"}, "garden party"},
        {"tin_roof.mid", {"Tin Roof Blues"}, "Tin Roof Blues"},
    };
    openSongMenu();
    for (size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        std::string csv = "0, 0, Header, 1, " + std::to_string(c.trackNames.size()) + ", 96\n";
        for (size_t t = 0; t < c.trackNames.size(); ++t) {
            const std::string k = std::to_string(t + 1);
            csv += k + ", 0, Start_track\n";
            if (!c.trackNames[t].empty()) csv += k + ", 0, Title_t, \"" + c.trackNames[t] + "\"\n";
            // Each file its own notes, so that none is taken for another already imported.
            const std::string key = std::to_string(48 + 3 * int(n) + int(t));
            csv += k + ", 0, Note_on_c, " + std::to_string(t) + ", " + key + ", 90\n" + k +
                   ", 96, Note_off_c, " + std::to_string(t) + ", " + key + ", 0\n" + k + ", 96, End_track\n";
        }
        csv += "0, 0, End_of_file\n";
        importThroughThePanel(csvToMidi(csv, folders.file(c.file)));
        ASSERT_TRUE(shown("Import Notice")) << c.file;
        EXPECT_EQ(notice(), "\"" + c.title + "\" is now in your songs") << c.file;
        EXPECT_EQ(object("My Song Row " + std::to_string(n) + "/Title").get<ui::Text>()->text, c.title)
            << c.file;
        tap("Import Notice/Box/OK");
    }
}

TEST_F(MySongs, HostileFilesDroppedOnTheWindowAreRefusedByNameAndLeaveNothingBehind) {
    TF_NEED_TOOL("abc2midi", "abcmidi");
    const std::string walk = readFile(abcToMidi(fixture("morning_walk.abc"), folders.file("walk.mid")));
    // Five million and one events in 10 MB: two bytes each, a program change under running status.
    std::string manyEvents = kNote + std::string("\x00\xC0\x01", 3);
    manyEvents.reserve(manyEvents.size() + 2 * 5000000);
    for (int i = 0; i < 4999999; ++i) manyEvents += std::string("\x00\x01", 2);
    struct Case {
        const char* name;
        std::string bytes;
        const char* problem;
    };
    const std::vector<Case> cases = {
        {"empty.mid", "", "the file is empty"},
        {"letter.mid", "Dear friend, this is no music at all.", "this is not a MIDI file"},
        {"stub.mid", std::string("MThd\0\0\0\6\0", 9), "this is not a MIDI file"},
        {"half.mid", walk.substr(0, walk.size() / 2), "the file is cut short"},
        {"huge-track.mid", header(0, 1, 480) + "MTrk" + be32(0xFFFFFFF0u) + kNote + kEnd,
         "the file is cut short"},
        {"missing-track.mid", header(1, 2, 480) + track(kNote + kEnd), "it declares 2 tracks but holds 1"},
        {"many-tracks.mid", header(1, 65535, 480) + track(kNote + kEnd),
         "it declares 65535 tracks; at most 64"},
        {"smpte.mid", header(0, 1, 0xE728) + track(kNote + kEnd), "SMPTE"},
        {"no-beat.mid", header(0, 1, 0) + track(kNote + kEnd), "gives no beat length"},
        {"format2.mid", header(2, 1, 480) + track(kNote + kEnd), "format 2"},
        {"racing.mid", header(0, 1, 480) + track(tempo(1) + kNote + kEnd), "impossible tempo"},
        {"crawling.mid", header(0, 1, 480) + track(tempo(0xFFFFFF) + kNote + kEnd), "impossible tempo"},
        {"crowded.mid", header(0, 1, 480) + track(manyEvents + kEnd), "it holds more than 5000000 events"},
        {"giant.mid", header(0, 1, 480) + track(std::string(17 << 20, '\0')),
         "the file is 17.1 MiB; a song may be at most 16 MiB"},
        {"long-sysex.mid", header(0, 1, 480) + track(kNote + std::string("\x00\xF0\x87\xFF\xFF\x7F\x01", 7)),
         "the file is cut short inside a track"},
        {"long-text.mid", header(0, 1, 480) + track(std::string("\x00\xFF\x01\x7F", 4) + "short" + kNote),
         "the file is cut short inside a track"},
        {"long-delta.mid", header(0, 1, 480) + track(std::string("\x81\x82\x83\x84\x05", 5) + kNote + kEnd),
         "its MIDI events are damaged"},
        {"cut-event.mid", header(0, 1, 480) + track(std::string("\x00\x90\x3C", 3)),
         "the file is cut short inside a track"},
        {"no-status.mid", header(0, 1, 480) + track(std::string("\x00\x3C\x64", 3) + kEnd),
         "its MIDI events are damaged"},
        {"wire-message.mid", header(0, 1, 480) + track(std::string("\x00\xF3\x01", 3) + kNote + kEnd),
         "its MIDI events are damaged"},
        {"silent.mid", header(0, 1, 480) + track(tempo(500000) + kEnd), "it has no notes to play"},
    };
    openSongMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folders.file(c.name);
        writeFile(file, c.bytes);
        runner().dropFile(file.string());
        runner().step(2);
        untilImported();
        ASSERT_EQ(sceneIndex(), kSongMenuScene);
        ASSERT_TRUE(shown("Import Notice"));
        const std::string said = notice();
        EXPECT_EQ(said.rfind(std::string("Cannot import ") + c.name + ": ", 0), 0u) << said;
        EXPECT_NE(said.find(c.problem), std::string::npos) << said;
        EXPECT_TRUE(nothingLeftBehind());
        tap("Import Notice/Box/OK");
    }
    // A good file dropped after them all goes in.
    runner().dropFile(folders.file("walk.mid").string());
    runner().step(2);
    untilImported();
    EXPECT_TRUE(shown("My Song Row 0"));
}

TEST_F(MySongs, TheCommandLineImportsASongThatTheBotThenPlaysHeadless) {
    TF_NEED_TOOL("abc2midi", "abcmidi");
    const fs::path mid = abcToMidi(fixture("morning_walk.abc"), folders.file("walk.mid"));
    const auto imported = tilefall("--import '" + mid.string() + "'", folders.data());
    ASSERT_EQ(imported.status, 0) << imported.out;
    EXPECT_NE(imported.out.find("imported \"Morning Walk\" as song " + std::to_string(M)), std::string::npos)
        << imported.out;
    const auto again = tilefall("--import '" + mid.string() + "'", folders.data());
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.out.find("walk.mid: it is already among your songs"), std::string::npos) << again.out;

    const auto played = tilefall("--headless --autoplay --no-render --seconds 20 --song " + std::to_string(M),
                                 folders.data());
    ASSERT_EQ(played.status, 0) << played.out;
    const auto hits = played.out.find("hits=");
    ASSERT_NE(hits, std::string::npos) << played.out;
    EXPECT_GT(std::stoi(played.out.substr(hits + 5)), 0) << played.out;

    const auto missing =
        tilefall("--headless --autoplay --seconds 1 --song " + std::to_string(M + 1), folders.data());
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.out.find("there is no song " + std::to_string(M + 1)), std::string::npos)
        << missing.out;
}

// A data folder on a full disk: the copy cannot be made, so the song is refused and neither the
// store nor the folder keeps a trace of it.
TEST_F(MySongs, AFullDiskRefusesTheImportAndLeavesNothingHalfWritten) {
    TF_NEED_TOOL("abc2midi", "abcmidi");
    const fs::path mid = abcToMidi(fixture("morning_walk.abc"), folders.file("walk.mid"));
    const fs::path disk = folders.data() / "my-songs";
    fs::create_directories(disk);
    if (runCommand("mount -t tmpfs -o size=16k tmpfs '" + disk.string() + "'").status != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    struct Unmount {
        fs::path at;
        ~Unmount() { runCommand("umount '" + at.string() + "'"); }
    } unmount{disk};
    {
        std::ofstream fill(disk / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        for (int i = 0; i < 64 && fill; ++i) fill.write(block.data(), std::streamsize(block.size()));
    }
    openSongMenu();
    runner().dropFile(mid.string());
    runner().step(2);
    untilImported();
    ASSERT_TRUE(shown("Import Notice"));
    EXPECT_NE(notice().find("walk.mid: the data folder is full"), std::string::npos) << notice();
    EXPECT_FALSE(store().hasKey("ozelSarkiSayisi"));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(disk)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"filler"}) << "no temporary copy is left behind";
}

// docs/screenshots: a song of the player's own at the end of the list, and a refused import.
TEST_F(MySongs, Screenshots) {
    TF_NEED_TOOL("abc2midi", "abcmidi");
    const fs::path mid = abcToMidi(fixture("morning_walk.abc"), folders.file("walk.mid"));
    withText_ = true;
    const auto dir = screenshotDir("menu");
    openSongMenu();
    importThroughThePanel(mid);
    tap("Import Notice/Box/OK");
    scrollToTheEnd();
    saveScreenshot(runner(), dir, "my-songs", 10000);

    const fs::path letter = folders.file("holiday-photo.mid");
    writeFile(letter, "\x89PNG not a song");
    importThroughThePanel(letter);
    saveScreenshot(runner(), dir, "import-panel", 10000);

    // An import under way: its bar, and CANCEL in place of IMPORT.
    if (!haveTool("csvmidi")) return;
    startImportThroughThePanel(longSong());
    untilRendering();
    saveScreenshot(runner(), dir, "import-progress", 10000);
    tap("Import Panel/Cancel");
    untilImported();
}

}  // namespace
}  // namespace tf::test
