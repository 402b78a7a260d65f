// The songs players really have: long multi-track files with a million events and more, taken
// whole by the reader and cut to the part that plays, said once on the import panel.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "midi/midi_file.h"
#include "support/my_songs_test_support.h"

namespace tf::test {
namespace {

std::string be(std::uint32_t v, int width) {
    std::string out;
    for (int i = width - 1; i >= 0; --i) out += char(v >> (8 * i));
    return out;
}
std::string delta(std::uint32_t v) {
    std::string out(1, char(v & 0x7F));
    while (v >>= 7) out.insert(out.begin(), char(0x80 | (v & 0x7F)));
    return out;
}
std::string chunk(const std::string& body) { return "MTrk" + be(std::uint32_t(body.size()), 4) + body; }
std::string header(int tracks) {
    return "MThd" + be(6, 4) + be(1, 2) + be(std::uint32_t(tracks), 2) + be(480, 2);
}
const std::string kEnd("\x00\xFF\x2F\x00", 4);

// Half an hour at 120 beats a minute (960 pulses a second): a tune of a note every quarter
// second, and a track of expression changes every pulse for 1,250 seconds, as a sequencer
// records a swell pedal: 1,214,405 events in all.
std::string halfAnHour() {
    std::string tune =
        std::string("\x00\xFF\x03\x0A", 4) + "Long Night" + std::string("\x00\xFF\x51\x03\x07\xA1\x20", 7);
    for (int k = 0; k < 7200; ++k) {
        const char key = char(60 + k % 12);
        tune += delta(k == 0 ? 0 : 40) + std::string{'\x90', key, '\x50'} + delta(200) +
                std::string{'\x80', key, 0};
    }
    tune += delta(40) + std::string("\xFF\x2F\x00", 3);  // at 1,728,000 pulses: 1800 s
    std::string swell = std::string("\x00\xFF\x03\x05", 4) + "Swell" + std::string("\x00\xB1\x0B\x40", 4);
    swell.reserve(swell.size() + 3 * 1200000);
    for (int i = 1; i < 1200000; ++i) swell += std::string{'\x01', '\x0B', char(i % 128)};
    return header(2) + chunk(tune) + chunk(swell + kEnd);
}

class LongSongs : public MySongsMenuTest {};

TEST_F(LongSongs, ALongFileIsReadWholeAndCutToTheTenMinutesThatPlaySayingSoOnce) {
    struct Case {
        const char* file;
        std::string bytes;
        int events;
        std::size_t notes;  // those that start in the first ten minutes
        const char* notice;
    };
    const std::vector<Case> cases = {
        {"half_an_hour.mid", halfAnHour(), 1214405, 2400,
         "\"Long Night\" is now in your songs; it lasts 30 minutes, so only its first 10 minutes play"},
        // One note held for 268,435,455 pulses (77 hours): it sounds until the cut.
        {"endless.mid",
         header(1) + chunk(std::string("\x00\x90\x3C\x64\xFF\xFF\xFF\x7F\x80\x3C\x00", 11) + kEnd), 3, 1,
         "\"endless\" is now in your songs; it lasts 4661 minutes, so only its first 10 minutes play"},
    };
    openSongMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const midi::MidiSummary read = midi::readMidi(c.bytes);
        EXPECT_EQ(read.events, c.events);
        EXPECT_TRUE(read.cut);
        EXPECT_DOUBLE_EQ(read.lengthSeconds, 600);
        EXPECT_EQ(read.lengthPulses, 600 * 960);
        EXPECT_GT(read.fileSeconds, 1799.9);
        ASSERT_EQ(read.notes.size(), c.notes);
        for (const midi::MidiNote& n : read.notes) {
            ASSERT_LT(n.startSeconds, 600);
            ASSERT_LE(n.endSeconds, 600);
            ASSERT_LE(n.endPulse, read.lengthPulses);
        }
        EXPECT_DOUBLE_EQ(read.notes.back().endSeconds, c.notes == 1 ? 600 : 599.75 + 200.0 / 960);

        const fs::path file = folders.file(c.file);
        writeFile(file, c.bytes);
        importThroughThePanel(file);
        ASSERT_TRUE(shown("Import Notice"));
        EXPECT_EQ(notice(), c.notice);
        tap("Import Notice/Box/OK");
        settle();
    }
    EXPECT_EQ(store().getInt("ozelSarkiSayisi"), 2) << "both are kept";
}

}  // namespace
}  // namespace tf::test
