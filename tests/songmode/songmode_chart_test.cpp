// Charts of SONG mode, from the built-in songs' note data and from MIDI files written by other
// tools (abc2midi, csvmidi): every tile on a note of the tune, long tiles on held notes, nothing
// a hand cannot play, and the same file always giving the same chart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "content/tables.h"
#include "midi/midi_file.h"
#include "platform/audio/audio_clip.h"
#include "songmode/chart.h"
#include "songmode/song_chart.h"
#include "soundgen/render.h"
#include "soundgen/score.h"
#include "support/my_music_test_support.h"

namespace tf::test {
namespace {

using songmode::Chart;
using songmode::ChartTile;
using songmode::Difficulty;

const Difficulty kAllDifficulties[] = {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard};

bool sameChart(const Chart& a, const Chart& b) {
    if (a.tiles.size() != b.tiles.size() || a.program != b.program) return false;
    for (std::size_t i = 0; i < a.tiles.size(); ++i) {
        const ChartTile &x = a.tiles[i], &y = b.tiles[i];
        if (x.seconds != y.seconds || x.holdSeconds != y.holdSeconds || x.column != y.column ||
            x.key != y.key)
            return false;
    }
    return true;
}

// What a hand can play: at most the difficulty's taps a second and chord columns, never a tile in a
// column before the last one there (a long one held to its end) has gone, never three fast tiles
// in a row in one column.
void expectPlayable(const Chart& chart, Difficulty difficulty) {
    const auto rules = songmode::rulesFor(difficulty);
    double lastOnset = -1e9;
    int together = 0;
    std::vector<double> freeFrom(songmode::kChartColumns, -1e9);
    for (std::size_t i = 0; i < chart.tiles.size(); ++i) {
        const ChartTile& t = chart.tiles[i];
        ASSERT_GE(t.column, 0);
        ASSERT_LT(t.column, songmode::kChartColumns);
        if (t.seconds != lastOnset) {
            EXPECT_GE(t.seconds - lastOnset, 1 / rules.tapsPerSecond - 1e-6)
                << "tile " << i << " at " << t.seconds;
            lastOnset = t.seconds;
            together = 0;
        }
        EXPECT_LE(++together, rules.chordColumns) << "tile " << i;
        EXPECT_GE(t.seconds, freeFrom[std::size_t(t.column)] + songmode::kSameColumnGapSeconds - 1e-6)
            << "tile " << i << " at " << t.seconds << " in column " << t.column;
        freeFrom[std::size_t(t.column)] = t.endSeconds();
        if (i >= 2) {
            const ChartTile &a = chart.tiles[i - 2], &b = chart.tiles[i - 1];
            const bool fast = t.seconds - b.seconds < songmode::kFastGapSeconds &&
                              b.seconds - a.seconds < songmode::kFastGapSeconds;
            EXPECT_FALSE(fast && a.column == t.column && b.column == t.column) << "tile " << i;
        }
    }
}

// Higher notes to the right: where the tune steps up or down between single tiles, the column
// moves the same way (or stays, where a rule keeps it) far more often than against it.
double contourAgreement(const Chart& chart) {
    // The tile of each onset's highest note.
    std::vector<ChartTile> tops;
    for (const ChartTile& t : chart.tiles) {
        if (!tops.empty() && tops.back().seconds == t.seconds) {
            if (t.key > tops.back().key) tops.back() = t;
        } else {
            tops.push_back(t);
        }
    }
    int agree = 0, pairs = 0;
    for (std::size_t i = 1; i < tops.size(); ++i) {
        const ChartTile &a = tops[i - 1], &b = tops[i];
        if (a.key == b.key) continue;
        ++pairs;
        const int keyWay = b.key > a.key ? 1 : -1;
        const int columnWay = (b.column > a.column) - (b.column < a.column);
        const bool atTheEdge =
            (a.column == 0 && keyWay < 0) || (a.column == songmode::kChartColumns - 1 && keyWay > 0);
        if (columnWay == keyWay || atTheEdge) ++agree;
    }
    return pairs ? double(agree) / pairs : 1;
}

struct Note {
    double seconds, endSeconds, beats;
    int key;
};

// Every tile sounds a note of the tune where the tune has it; a long tile only on a note held a
// beat or more, held no longer than the note.
void expectOnTheNotes(const Chart& chart, const std::vector<Note>& tune) {
    for (const ChartTile& t : chart.tiles) {
        const auto on = std::find_if(tune.begin(), tune.end(), [&](const Note& n) {
            return std::abs(n.seconds - t.seconds) < 1e-4 && n.key == t.key;
        });
        ASSERT_NE(on, tune.end()) << "a tile at " << t.seconds << " s, key " << t.key
                                  << ", on no note of the tune";
        if (t.isLong()) {
            EXPECT_GE(on->beats, 1 - 1e-6) << "long tile at " << t.seconds;
            EXPECT_LE(t.endSeconds(), on->endSeconds + 1e-4);
        }
    }
}

// ---- Built-in songs ----

class BuiltInSongCharts : public ::testing::TestWithParam<int> {};

TEST_P(BuiltInSongCharts, TileOnTheRightHandsNotesAtEveryDifficulty) {
    const auto& entry = content::songs()[std::size_t(GetParam())];
    const std::string text = readFile(entry.file);
    const soundgen::Score score = soundgen::parseScore(text, entry.file.filename().string());
    int rh = -1;
    for (std::size_t i = 0; i < score.parts.size(); ++i)
        if (score.parts[i].name == "rh") rh = int(i);
    ASSERT_GE(rh, 0);
    std::vector<Note> tune;
    for (const auto& n : score.notes)
        if (n.part == rh)
            tune.push_back({double(soundgen::frameAtBeat(score, n.startBeat)) / kAudioRate,
                            double(soundgen::frameAtBeat(score, n.startBeat + n.lengthBeats)) / kAudioRate,
                            n.lengthBeats, n.key});
    std::size_t lastCount = 0;
    for (Difficulty d : kAllDifficulties) {
        SCOPED_TRACE(int(d));
        const Chart chart = songmode::chartOfNotesFile(entry.file, d);
        EXPECT_EQ(chart.program, score.parts[std::size_t(rh)].program);
        ASSERT_GE(chart.tiles.size(), 16u);
        EXPECT_GE(chart.tiles.size(), lastCount) << "a harder chart asks for no fewer taps";
        lastCount = chart.tiles.size();
        expectOnTheNotes(chart, tune);
        expectPlayable(chart, d);
        EXPECT_GE(contourAgreement(chart), 0.75);
        EXPECT_TRUE(sameChart(chart, songmode::chartOfNotesFile(entry.file, d)));
    }
}

INSTANTIATE_TEST_SUITE_P(EverySong, BuiltInSongCharts, ::testing::Range(0, int(content::songs().size())));

TEST(SongCharts, NotesHeldABeatOrMoreOfTheBuiltInSongsBecomeLongTiles) {
    int longTiles = 0, heldNotes = 0;
    for (const auto& entry : content::songs()) {
        const Chart chart = songmode::chartOfNotesFile(entry.file, Difficulty::Normal);
        for (const ChartTile& t : chart.tiles) longTiles += t.isLong();
        const soundgen::Score score = soundgen::parseScore(readFile(entry.file), "x");
        for (const auto& n : score.notes) heldNotes += n.part == 0 && n.lengthBeats >= 1;
    }
    EXPECT_GT(heldNotes, 0);
    EXPECT_GE(longTiles, heldNotes / 4) << "most held notes of the tunes are long tiles";
}

// A part named "melody" is the tune even when another part is called "rh".
TEST(SongCharts, APartNamedMelodyIsTheTune) {
    const soundgen::Score score = soundgen::parseScore(
        "tempo 120\n"
        "part rh program 0\n"
        "part melody program 73\n"
        "rh: C3:1 D3 E3 F3 |\n"
        "melody: G5:1 A5 B5:2 |\n",
        "two.notes");
    const Chart chart = songmode::makeChart(songmode::melodyOfScore(score), Difficulty::Normal);
    ASSERT_EQ(chart.tiles.size(), 3u);
    EXPECT_EQ(chart.program, 73);
    EXPECT_EQ(chart.tiles[0].key, 79);
    EXPECT_TRUE(chart.tiles[2].isLong());
    EXPECT_DOUBLE_EQ(chart.tiles[2].holdSeconds, 1.0);
}

// ---- MIDI files ----

// A csvmidi track of notes: (start pulse, length in pulses, key) on a channel.
struct CsvNote {
    int start, length, key;
};
// Other events of a track, at their pulse ("Tempo, 500000").
using CsvEvents = std::vector<std::pair<int, std::string>>;
std::string csvTrack(int track, const std::string& name, int channel, int program,
                     const std::vector<CsvNote>& notes, const CsvEvents& extra = {}) {
    struct Event {
        int at;
        int order;
        std::string text;
    };
    std::vector<Event> events;
    for (const auto& [at, text] : extra) events.push_back({at, -1, text});
    for (const CsvNote& n : notes) {
        const std::string c = std::to_string(channel), k = std::to_string(n.key);
        events.push_back({n.start, 1, "Note_on_c, " + c + ", " + k + ", 90"});
        events.push_back({n.start + n.length, 0, "Note_off_c, " + c + ", " + k + ", 0"});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.at != b.at ? a.at < b.at : a.order < b.order;
    });
    const std::string t = std::to_string(track);
    std::string out = t + ", 0, Start_track\n";
    if (!name.empty()) out += t + ", 0, Title_t, \"" + name + "\"\n";
    if (program >= 0)
        out += t + ", 0, Program_c, " + std::to_string(channel) + ", " + std::to_string(program) + "\n";
    int end = 0;
    for (const Event& e : events) {
        out += t + ", " + std::to_string(e.at) + ", " + e.text + "\n";
        end = std::max(end, e.at);
    }
    return out + t + ", " + std::to_string(end) + ", End_track\n";
}

std::string csvFile(const std::vector<std::string>& tracks) {
    std::string out = "0, 0, Header, 1, " + std::to_string(tracks.size()) + ", 480\n";
    for (const auto& t : tracks) out += t;
    return out + "0, 0, End_of_file\n";
}

std::vector<CsvNote> steps(int count, int every, int length, int firstKey, int keyStep, int from = 0) {
    std::vector<CsvNote> notes;
    for (int i = 0; i < count; ++i)
        notes.push_back({from + i * every, length, firstKey + (i * keyStep) % 12});
    return notes;
}

struct MidiCase {
    const char* name;
    std::string csv;
    Difficulty difficulty;
    std::set<int> tuneKeys;            // the keys the tune plays; every tile sounds one of them
    std::vector<double> firstSeconds;  // where the first tiles must be
    int leastTiles;
    double lastTileAfter;  // seconds
};

std::vector<MidiCase> midiCases() {
    std::vector<MidiCase> cases;
    const CsvEvents tempo120 = {{0, "Tempo, 500000"}};
    {
        // 120 beats a minute for two beats, then 60: the notes after the change come a second apart.
        MidiCase c{"TempoChange",
                   csvFile({csvTrack(1, "", 0, 0, steps(6, 480, 240, 60, 2),
                                     {{0, "Tempo, 500000"}, {960, "Tempo, 1000000"}})}),
                   Difficulty::Normal,
                   {},
                   {0, 0.5, 1.0, 2.0, 3.0, 4.0},
                   6,
                   3.9};
        for (int i = 0; i < 6; ++i) c.tuneKeys.insert(60 + (2 * i) % 12);
        cases.push_back(c);
    }
    {
        // A track named for the tune wins over a higher, busier one.
        auto tune = steps(16, 480, 480, 60, 1);
        MidiCase c{"NamedMelodyTrack",
                   csvFile({csvTrack(1, "Strings", 1, 48, steps(32, 240, 240, 84, 1), tempo120),
                            csvTrack(2, "Melody", 2, 73, tune)}),
                   Difficulty::Normal,
                   {},
                   {0, 0.5, 1.0},
                   16,
                   7.4};
        for (const auto& n : tune) c.tuneKeys.insert(n.key);
        cases.push_back(c);
    }
    {
        // No names: the highest voice that plays a good share of the song, not a few high bells,
        // not the bass, not the drums on channel 10.
        auto tune = steps(24, 480, 400, 72, 5);
        MidiCase c{"HighestVoiceOverBassAndDrums",
                   csvFile({csvTrack(1, "Track 1", 0, 0, tune, tempo120),
                            csvTrack(2, "Track 2", 1, 33, steps(12, 960, 900, 36, 7)),
                            csvTrack(3, "Track 3", 9, -1, steps(48, 240, 120, 42, 0)),
                            csvTrack(4, "Track 4", 3, 9, steps(3, 3840, 200, 100, 1))}),
                   Difficulty::Normal,
                   {},
                   {0, 0.5, 1.0},
                   24,
                   11.4};
        for (const auto& n : tune) c.tuneKeys.insert(n.key);
        cases.push_back(c);
    }
    {
        // One key five times a second on Hard: the taps alternate columns, never three in one.
        MidiCase c{"RepeatedKeyFast",
                   csvFile({csvTrack(1, "", 0, 0, steps(40, 192, 96, 67, 0), tempo120)}),
                   Difficulty::Hard,
                   {67},
                   {0, 0.2, 0.4},
                   40,
                   7.7};
        cases.push_back(c);
    }
    {
        // Three and a half minutes of eighth notes at 150 with chords, a bass and drums: thinned to
        // the cap, still to the end.
        std::vector<CsvNote> tune, chords;
        for (int i = 0; i < 1050; ++i) {
            tune.push_back({i * 240, 200, 72 + (i * 7) % 12});
            if (i % 4 == 0) chords.push_back({i * 240, 200, 64 + (i * 7) % 12});
        }
        for (const auto& n : chords) tune.push_back(n);
        std::stable_sort(tune.begin(), tune.end(),
                         [](const CsvNote& a, const CsvNote& b) { return a.start < b.start; });
        MidiCase c{"LongFileWithChordsBassAndDrums",
                   csvFile({csvTrack(1, "Lead", 0, 80, tune, {{0, "Tempo, 400000"}}),
                            csvTrack(2, "Bass", 1, 33, steps(525, 480, 400, 36, 5)),
                            csvTrack(3, "Drums", 9, -1, steps(1050, 240, 60, 36, 2))}),
                   Difficulty::Hard,
                   {},
                   {0},
                   600,
                   205};
        for (const auto& n : tune) c.tuneKeys.insert(n.key);
        cases.push_back(c);
    }
    return cases;
}

class MidiCharts : public ::testing::TestWithParam<MidiCase> {
protected:
    OwnFolders folders;
};

TEST_P(MidiCharts, TilesLandOnTheTuneAndAHandCanPlayThem) {
    TF_NEED_TOOL("csvmidi", "midicsv");
    const MidiCase& c = GetParam();
    const std::string bytes = readFile(csvToMidi(c.csv, folders.file("song.mid")));
    const Chart chart = songmode::chartOfMidiBytes(bytes, c.difficulty);
    ASSERT_GE(int(chart.tiles.size()), c.leastTiles);
    for (const ChartTile& t : chart.tiles)
        EXPECT_TRUE(c.tuneKeys.count(t.key)) << "key " << t.key << " at " << t.seconds;
    for (std::size_t i = 0; i < c.firstSeconds.size(); ++i)
        EXPECT_NEAR(chart.tiles[i].seconds, c.firstSeconds[i], 1e-3) << "tile " << i;
    EXPECT_GT(chart.tiles.back().seconds, c.lastTileAfter);
    expectPlayable(chart, c.difficulty);
    EXPECT_TRUE(sameChart(chart, songmode::chartOfMidiBytes(bytes, c.difficulty)));
}

INSTANTIATE_TEST_SUITE_P(Files, MidiCharts, ::testing::ValuesIn(midiCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// abc2midi's own file: the flute tune of a three-voice band, its held notes long, on the eighths'
// grid at 120 (a quarter of a second each); the bass and the drums give no tile.
TEST(SongCharts, AnAbcBandGivesTheTuneAlone) {
    TF_NEED_TOOL("abc2midi", "abcmidi");
    OwnFolders folders;
    const std::string bytes = readFile(abcToMidi(fixture("band.abc"), folders.file("band.mid")));
    const Chart chart = songmode::chartOfMidiBytes(bytes, Difficulty::Hard);
    EXPECT_EQ(chart.program, 73);
    ASSERT_GE(chart.tiles.size(), 14u);
    int longTiles = 0;
    for (const ChartTile& t : chart.tiles) {
        EXPECT_GE(t.key, 60) << "no bass or drum note at " << t.seconds;
        const double eighths = t.seconds / 0.25;
        EXPECT_NEAR(eighths, std::round(eighths), 0.01) << t.seconds;
        longTiles += t.isLong();
    }
    EXPECT_GE(longTiles, 3) << "the half notes and the last whole note";
    expectPlayable(chart, Difficulty::Hard);
}

}  // namespace
}  // namespace tf::test
