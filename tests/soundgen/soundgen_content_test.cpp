// The shipped content: every table row names a file that renders into the sound the game needs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "content/tables.h"
#include "platform/core/paths.h"
#include "soundgen/render.h"
#include "soundgen/score.h"
#include "soundgen/soundgen.h"

namespace tf::soundgen {
namespace {

namespace fs = std::filesystem;
using content::Currency;
using content::loadHitSounds;
using content::loadInstruments;
using content::loadSongs;
using content::SongEntry;

// The path is fixed when the tests are built, not looked up at run time.
const fs::path kContent = TILEFALL_CONTENT_DIR;

// Renders are shared between test processes through ctest's cache folder when there is one.
class SoundgenContent : public ::testing::Test {
protected:
    void SetUp() override {
        const char* shared = std::getenv("TILEFALL_TEST_CACHE");
        // An unset variable and an empty one both mean that there is no shared folder.
        if (shared && *shared) {
            // own_ stays empty on this path, which tells TearDown() to leave the shared folder and
            // its renders in place.
            paths::overrideCacheDir(shared);
        } else {
            // The name holds only the process id, so tests in one process use the same path in
            // turn; each still starts empty because TearDown() removes it.
            own_ = fs::temp_directory_path() / ("tf-soundgen-content-" + std::to_string(getpid()));
            paths::overrideCacheDir(own_);
        }
        forgetClipsInMemory();
    }
    void TearDown() override {
        forgetClipsInMemory();
        if (!own_.empty()) fs::remove_all(own_);
    }
    fs::path own_;
};

// Parses a score without rendering it, for checks on things a finished clip does not carry, such
// as the loop flag, the programs and the bar-rounded length.
Score parseFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return parseScore(text.str(), file.filename().string());
}

TEST_F(SoundgenContent, SongsAreLoopsOfTheRightLengthWithRisingSpeedAndPrices) {
    auto songs = loadSongs(kContent);
    ASSERT_GE(songs.size(), 8u);
    EXPECT_EQ(songs[0].price, 0);
    EXPECT_NEAR(songs.front().rpm, 4.4f, 0.01f);
    EXPECT_NEAR(songs.back().rpm, 8.0f, 0.5f);
    std::map<Currency, int> lastPrice;
    for (size_t i = 0; i < songs.size(); ++i) {
        const SongEntry& s = songs[i];
        SCOPED_TRACE(s.file.string());
        if (i > 0) {
            EXPECT_GT(s.rpm, songs[i - 1].rpm);
            // Prices rise separately within each currency. The map gives 0 for a currency met for
            // the first time, so every song after the first must cost more than 0, even when it
            // opens a new currency.
            EXPECT_GT(s.price, lastPrice[s.currency]);
        }
        lastPrice[s.currency] = s.price;

        Score score = parseFile(s.file);
        EXPECT_TRUE(score.loop);
        EXPECT_EQ(score.parts[0].program, 0);  // piano melody
        ClipPtr clip = renderScoreFile(s.file);
        EXPECT_GE(clip->length(), 25.0f);
        EXPECT_LE(clip->length(), 60.0f);
        // The match is exact to the frame: a looping clip must have no ring-out after its last
        // bar, or the repeat would come late.
        EXPECT_EQ(clip->frames(), frameAtBeat(score, score.loopLengthBeats()));  // ends on a bar line
        EXPECT_GE(s.previewSeconds, 10.0f);
        EXPECT_LE(s.previewSeconds, 15.0f);
        // The window has to fit because excerpt() stops at the clip's end. With a 30 s clip, a
        // start of 20 and a length of 12 would give only 10 s of preview.
        EXPECT_LE(s.previewStart + s.previewSeconds, clip->length());
        ClipPtr preview = excerpt(clip, s.previewStart, s.previewSeconds, 1.5f);
        EXPECT_NEAR(preview->length(), s.previewSeconds, 0.001f);
    }
}

TEST_F(SoundgenContent, HitSoundsAreShortAndEverySongHasADefault) {
    auto hits = loadHitSounds(kContent);
    std::set<std::string> names;
    int plain = 0;
    for (const auto& h : hits) {
        SCOPED_TRACE(h.name);
        // insert() reports false in second when the name was already there, which catches
        // duplicates while the set is being filled.
        EXPECT_TRUE(names.insert(h.name).second) << "duplicate name";
        ClipPtr clip = renderScoreFile(h.file);
        EXPECT_GT(clip->length(), 0.05f);
        EXPECT_LT(clip->length(), 0.5f);
        // rfind with position 0 matches only at the start, so this is a prefix test. The miss
        // sound and the per-song defaults are left out of the count of plain sounds.
        if (h.name != "miss" && h.name.rfind("default-", 0) != 0) ++plain;
    }
    EXPECT_GE(plain, 6);
    EXPECT_TRUE(names.count("miss"));
    // The default is found by the song file's stem: songs/a.notes needs a hit sound named
    // default-a.
    for (const auto& song : loadSongs(kContent))
        EXPECT_TRUE(names.count("default-" + song.file.stem().string())) << song.file;
}

TEST_F(SoundgenContent, EveryInterfaceSoundExists) {
    for (const char* name :
         {"OnClick", "OffClick", "loading", "warning", "Yes", "No", "locked", "startGame"}) {
        SCOPED_TRACE(name);
        // A missing file makes renderScoreFile() throw, which fails the test at the name shown by
        // the trace.
        ClipPtr clip = renderScoreFile(kContent / "sfx" / (std::string(name) + ".notes"));
        EXPECT_GE(clip->length(), 0.1f);
        EXPECT_LE(clip->length(), 1.0f);
    }
}

TEST_F(SoundgenContent, InstrumentsRingLongEnoughForTheMelodyGame) {
    auto instruments = loadInstruments(kContent);
    ASSERT_GE(instruments.size(), 6u);
    EXPECT_EQ(instruments[0].price, 0);
    std::set<std::string> names;
    for (const auto& inst : instruments) {
        SCOPED_TRACE(inst.name);
        names.insert(inst.name);
        EXPECT_GE(inst.key, 59);  // B3: note Do then plays C4
        EXPECT_LE(inst.key, 72);
        ClipPtr tone = renderInstrumentTone(inst);
        EXPECT_GE(tone->length(), inst.seconds);
        // Playing an octave up doubles the speed and halves the duration, so a tone of 1 s leaves
        // 0.5 s.
        EXPECT_GE(tone->length() / 2, 0.5f);  // still half a second when played an octave up
        ClipPtr preview = renderScoreFile(inst.preview);
        EXPECT_GT(preview->length(), 0.5f);
    }
    // These names must be present; further instruments in the table are allowed.
    for (const char* needed : {"piano", "guitar", "violin", "flute", "harp", "marimba"})
        EXPECT_TRUE(names.count(needed)) << needed;
}

TEST_F(SoundgenContent, WarmUpRendersEverythingOnceThenOnlyLoads) {
    // This pass only fills the disk cache. How much it renders depends on what a shared folder
    // already holds, so nothing is asserted about it.
    renderAllContent(kContent);
    forgetClipsInMemory();
    // Read after the first pass and the forgetting, so the differences below belong to the second
    // pass alone.
    CacheStats before = cacheStats();
    renderAllContent(kContent);
    CacheStats after = cacheStats();
    EXPECT_EQ(after.renders, before.renders);
    EXPECT_GT(after.diskHits, before.diskHits);
}

// Malformed tables, one bad row each, in a scratch content folder.
TEST(SoundgenTables, MalformedRowsNameFileAndLine) {
    fs::path dir = fs::temp_directory_path() / ("tf-soundgen-tables-" + std::to_string(getpid()));
    fs::create_directories(dir / "songs");
    // The rows need a notes file that exists, so that each case fails on its intended fault and
    // not on the file check.
    std::ofstream(dir / "songs" / "a.notes") << "tempo 60\npart a\na: C4\n";
    const std::string songsHeader = "file\ttitle\trpm\tprice\tcurrency\tpreview_start\tpreview_seconds\n";
    const std::string good = "songs/a.notes\tA\t4.4\t0\tgold\t0\t12\n";
    const std::string instHeader = "name\tprogram\tkey\tseconds\tprice\tcurrency\tbonus\tpreview\n";
    struct Case {
        const char* table;
        std::string text;
        const char* says;
    };
    const Case cases[] = {
        {"songs.tsv", "file\ttitle\n" + good, "songs.tsv:1: header must be"},
        {"songs.tsv", songsHeader + good + "songs/a.notes\tB\t5\t300\tgold\t0\n", "songs.tsv:3: expected 7"},
        {"songs.tsv", songsHeader + "# comment\n\n" + "songs/a.notes\tA\tfast\t0\tgold\t0\t12\n",
         "songs.tsv:4: rpm"},
        {"songs.tsv", songsHeader + "songs/a.notes\tA\t4.4\t-5\tgold\t0\t12\n", "songs.tsv:2: price"},
        {"songs.tsv", songsHeader + "songs/a.notes\tA\t4.4\t5\tcoins\t0\t12\n", "songs.tsv:2: currency"},
        {"songs.tsv", songsHeader + "songs/nope.notes\tA\t4.4\t5\tgold\t0\t12\n",
         "songs.tsv:2: no such file"},
        {"songs.tsv", songsHeader + "songs/a.notes\t\t4.4\t5\tgold\t0\t12\n", "songs.tsv:2: empty title"},
        {"songs.tsv", "", "songs.tsv:1: empty table"},
        {"hitsounds.tsv", "file\tname\nsongs/a.notes\n", "hitsounds.tsv:2: expected 2"},
        {"instruments.tsv", instHeader + "piano\t0\t200\t1\t0\tgold\t1\tsongs/a.notes\n",
         "instruments.tsv:2: key"},
        {"instruments.tsv", instHeader + "piano\t0\t59\t0\t0\tgold\t1\tsongs/a.notes\n",
         "instruments.tsv:2: seconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Truncating replaces the table left by the previous case, so each case is judged by its
        // own text.
        std::ofstream(dir / c.table, std::ios::trunc) << c.text;
        try {
            // The conversion to std::string makes this compare the text; two const char pointers
            // would be compared by address.
            if (std::string(c.table) == "songs.tsv")
                loadSongs(dir);
            else if (std::string(c.table) == "hitsounds.tsv")
                loadHitSounds(dir);
            else
                loadInstruments(dir);
            // Reached only if the loader returned without throwing. The failure is not fatal, so
            // the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            // The expected text may stand anywhere in the message, which leaves room for a folder
            // path before the table's name.
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    // The counterpart to the cases above: the same header with the good row must load, which shows
    // that the refusals came from the altered parts.
    std::ofstream(dir / "songs.tsv", std::ios::trunc) << songsHeader << good;
    auto songs = loadSongs(dir);
    ASSERT_EQ(songs.size(), 1u);
    // The path in the table is relative and comes back joined to the content folder.
    EXPECT_EQ(songs[0].file, dir / "songs" / "a.notes");
    EXPECT_EQ(songs[0].currency, Currency::Gold);
    EXPECT_THROW(loadHitSounds(dir), std::runtime_error);  // no such table
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tf::soundgen
