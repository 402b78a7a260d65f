// The note format: what good input means, and that bad input is refused with its line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "soundgen/score.h"

namespace tf::soundgen {
namespace {

// "key@start+length" for every note, in score order: compact enough for a table.
std::vector<std::string> describe(const Score& s) {
    std::vector<std::string> out;
    for (const ScoreNote& n : s.notes) {
        std::ostringstream d;
        // Default stream formatting drops trailing zeros, so 2.0 prints as 2 and 1.5 as 1.5, which
        // is how the expected strings are written.
        d << n.key << "@" << n.startBeat << "+" << n.lengthBeats;
        // The first part gets no suffix, so cases with a single part stay short; a note of the
        // second part reads like 36@0+1 p1.
        if (n.part != 0) d << " p" << n.part;
        out.push_back(d.str());
    }
    return out;
}

// One valid score and its expected reading. The notes are in the form describe() produces, while
// lengthBeats is checked separately because trailing rests lengthen a score without adding a note.
struct GoodCase {
    const char* name;
    const char* body;  // after "tempo 120\npart a\n"
    std::vector<std::string> notes;
    double lengthBeats;
};

TEST(SoundgenScore, GoodInputGivesTheseNotes) {
    // Keys are MIDI numbers with C4 as 60, and times are in beats. In the first case D4 inherits
    // C4's 2 beats and F4 inherits E4's 0.5, so the starts are 0, 2, 4 and 4.5 and the end is 5. A
    // transposition replaces the one before it: after t+12, t-1 turns C4 into 59, not 71. The
    // octave number belongs to the letter before the accidental is applied, so Cb4 is 59 and B#3
    // is 60.
    const GoodCase cases[] = {
        {"durations carry over", "a: C4:2 D4 E4:0.5 F4", {"60@0+2", "62@2+2", "64@4+0.5", "65@4.5+0.5"}, 5},
        {"fractions and rests", "a: C4:3/2 r:1/2 D4", {"60@0+1.5", "62@2+0.5"}, 2.5},
        {"chord", "a: [C4 E4 G4]:2 C5", {"60@0+2", "64@0+2", "67@0+2", "72@2+2"}, 4},
        {"nested repeat across lines",
         "a: (C4 (D4)x2\na: E4)x2",
         {"60@0+1", "62@1+1", "62@2+1", "64@3+1", "60@4+1", "62@5+1", "62@6+1", "64@7+1"},
         8},
        {"macro and transposition",
         "define m = C4 E4\na: @m t+12 @m t-1 C4",
         {"60@0+1", "64@1+1", "72@2+1", "76@3+1", "59@4+1"},
         5},
        {"tie across a bar line", "a: r:3 C4:1~ | C4:2 D4:1", {"60@3+3", "62@6+1"}, 7},
        {"accidentals and low octaves",
         "a: F#3 Bb3 Cb4 B#3 C-1",
         {"54@0+1", "58@1+1", "59@2+1", "60@3+1", "0@4+1"},
         5},
        {"comment after notes, sharp kept", "a: F#4 G4 # A4 B4", {"66@0+1", "67@1+1"}, 2},
        {"trailing rest counts in the length", "a: C4 r:3", {"60@0+1"}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Score s = parseScore(std::string("tempo 120\npart a\n") + c.body, "test.notes");
        EXPECT_EQ(describe(s), c.notes);
        EXPECT_DOUBLE_EQ(s.lengthBeats, c.lengthBeats);
    }
}

TEST(SoundgenScore, PartsRunSideBySideWithTheirSettings) {
    // Both parts start at beat 0, and the longer one sets the length: 3 beats of E4 and 1 of G4
    // make 4, against 2 for the drums. The bar sign after E4 is accepted because beat 3 ends a bar
    // of three.
    Score s = parseScore(
        "title Two Hands\ntempo 90\nbar 3\nloop\n"
        "part rh program 0 velocity 90\n"
        "part drums program 0 bank 128 reverb 10 chorus 5 pan 20\n"
        "rh: E4:3 | v50 G4:1\n"
        "drums: C2:1 C2\n",
        "two.notes");
    EXPECT_EQ(s.title, "Two Hands");
    EXPECT_DOUBLE_EQ(s.tempo, 90);
    EXPECT_TRUE(s.loop);
    ASSERT_EQ(s.parts.size(), 2u);
    EXPECT_EQ(s.parts[1].bank, 128);
    EXPECT_EQ(s.parts[1].reverb, 10);
    EXPECT_EQ(s.parts[1].chorus, 5);
    EXPECT_EQ(s.parts[1].pan, 20);
    // Notes of all parts are merged by start time, and at equal starts the earlier part comes
    // first. The velocity checks below index into this order: notes[3] is the G4 that follows v50.
    EXPECT_EQ(describe(s), (std::vector<std::string>{"64@0+3", "36@0+1 p1", "36@1+1 p1", "67@3+1"}));
    EXPECT_EQ(s.notes[0].velocity, 90);
    EXPECT_EQ(s.notes[3].velocity, 50);
    EXPECT_DOUBLE_EQ(s.lengthBeats, 4);
    EXPECT_DOUBLE_EQ(s.loopLengthBeats(), 6);  // rounded up to whole bars
}

TEST(SoundgenScore, PedalPressesRepedalsAndLiftsAtThePartEnd) {
    // Each note lasts one beat. The second Ped comes while the pedal is down, so at beat 1 it
    // gives a lift and then a new press, in that order. The last press has no star after it, so
    // the pedal is lifted at beat 4, where the part ends.
    Score s = parseScore("tempo 60\npart a\na: Ped C4 Ped D4 * E4 Ped F4", "ped.notes");
    std::vector<std::pair<double, bool>> got;
    for (const auto& p : s.pedals) got.push_back({p.beat, p.down});
    std::vector<std::pair<double, bool>> want = {{0, true},  {1, false}, {1, true},
                                                 {2, false}, {3, true},  {4, false}};
    EXPECT_EQ(got, want);
}

// A score that must be refused, the line the error must name, counted from 1, and a piece of the
// message that identifies the problem.
struct BadCase {
    const char* text;
    int line;
    const char* says;
};

TEST(SoundgenScore, BadInputNamesItsLineAndProblem) {
    const BadCase cases[] = {
        {"part a\na: C4", 1, "missing 'tempo'"},
        {"tempo 120\n", 1, "no 'part'"},
        {"tempo 120\npart a\na: r:4", 1, "no notes"},
        {"tempo 120\ntempo 90\n", 2, "'tempo' given twice"},
        {"tempo fast\n", 1, "'tempo' must be a number"},
        // Values that would reach the renderer as a division by nothing or a render of days.
        {"tempo 1e300\n", 1, "up to 1000"},
        {"tempo 1e-300\n", 1, "from 1"},
        {"tempo 120\nbar 1e300\n", 2, "'bar' must be"},
        {"tempo 120\nmaxseconds 1e300\n", 2, "'maxseconds' must be"},
        {"tempo 120\npart a\na: C4 C4:1e12", 3, "runs past 300 seconds"},
        {"tempo 120\npart a\na: C4:1e308 C4:1e308", 3, "runs past 300 seconds"},
        {"tempo 1\nbar 64\nloop\npart a\na: C4", 3, "the loop would last more than 300"},
        // Repeats nested six deep: 64^6 copies if expanded blindly.
        {"tempo 120\npart a\na: (((((( C4:1/64 )x64 )x64 )x64 )x64 )x64 )x64", 3, "once repeats"},
        {"tempo 120\ndefine a = C4:1/64 C4 C4 C4\ndefine b = @a @a @a @a @a @a @a @a\n"
         "define c = @b @b @b @b @b @b @b @b\ndefine d = @c @c @c @c @c @c @c @c\n"
         "define e = @d @d @d @d @d @d @d @d\ndefine f = @e @e @e @e @e @e @e @e\npart p\np: @f",
         9, "once repeats"},
        {"tempo 120\npart a\n\na: C4 H4", 4, "bad note 'H4'"},
        {"tempo 120\npart a\na: C4:0", 3, "bad duration '0'"},
        {"tempo 120\npart a\na: C4:1/0", 3, "bad duration"},
        {"tempo 120\npart a\na: C4:x", 3, "bad duration"},
        {"tempo 120\nbar 3\npart a\na: C4:2 |", 4, "bar line at beat 2"},
        {"tempo 120\npart a\nb: C4", 3, "unknown part 'b'"},
        {"tempo 120\ntemp 100", 2, "unknown line 'temp'"},
        {"tempo 120\npart a\na: (C4 D4", 3, "'(' without ')xN'"},
        {"tempo 120\npart a\na: C4 )x2", 3, "')' without '('"},
        {"tempo 120\npart a\na: (C4)x0", 3, "')xN'"},
        {"tempo 120\npart a\na: @nope", 3, "unknown @nope"},
        {"tempo 120\ndefine m = C4 @m\npart a\na: @m", 4, "uses itself"},
        {"tempo 120\ndefine m = C4 H4\npart a\n\na: @m", 5, "in @m: bad note 'H4'"},
        {"tempo 120\npart a\na: C4~ D4", 3, "not followed by the same note"},
        {"tempo 120\npart a\na: C4~ r", 3, "not followed by the same note"},
        {"tempo 120\npart a\na: D4 C4~", 3, "at the end of part"},
        {"tempo 120\npart a\na: v0 C4", 3, "velocity"},
        {"tempo 120\npart a\na: v128 C4", 3, "velocity"},
        {"tempo 120\npart a program 128", 2, "'program' must be"},
        {"tempo 120\npart a bank 1", 2, "bank must be 0"},
        {"tempo 120\npart a volume 3", 2, "unknown part setting 'volume'"},
        {"tempo 120\npart a\npart a", 3, "declared twice"},
        {"tempo 120\npart a\nbar 3", 3, "'bar' must come before"},
        {"tempo 120\npart a\na: t+1 G9", 3, "outside the MIDI range"},
        {"tempo 120\npart a\na: C4 *", 3, "not down"},
        {"tempo 120\npart a\na: [C4 X4]", 3, "bad note 'X4' in chord"},
        {"tempo 120\npart a\na: []", 3, "empty chord"},
        {"tempo 120\npart a\na: [C4 E4", 3, "without ']'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parseScore(c.text, "bad.notes");
            // Not fatal, so one score wrongly accepted does not hide the results of the cases
            // after it.
            ADD_FAILURE() << "accepted";
        } catch (const ScoreError& e) {
            // The line is checked twice, as a number from the exception and as part of the
            // message's prefix, so the two cannot drift apart.
            EXPECT_EQ(e.line(), c.line);
            std::string what = e.what();
            // A result of 0 from rfind with position 0 means that the message begins with the file
            // name and line.
            EXPECT_EQ(what.rfind("bad.notes:" + std::to_string(c.line) + ": ", 0), 0u) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
}

TEST(SoundgenScore, SeventeenthPartIsRefused) {
    std::string text = "tempo 120\n";
    for (int i = 0; i < 17; ++i) text += "part p" + std::to_string(i) + "\n";
    EXPECT_THROW(parseScore(text, "many.notes"), ScoreError);
}

// The key is 12 * (octave + 1) plus the letter's offset and accidental: Bb5 is 72 + 11 - 1 = 82.
// The result -1 stands for every refusal, which is unambiguous because valid keys run from 0 to
// 127. G#9 would be 128 and Cb-1 would fall below 0, so both are refused, as are lower-case
// letters, a missing octave and trailing characters.
TEST(SoundgenScore, NoteNames) {
    const std::pair<const char*, int> cases[] = {
        {"C4", 60},  {"A4", 69}, {"F#3", 54}, {"Bb5", 82}, {"C-1", 0}, {"G9", 127}, {"Cb-1", -1},
        {"G#9", -1}, {"c4", -1}, {"H4", -1},  {"C", -1},   {"C#", -1}, {"C4x", -1}, {"C123", -1},
    };
    for (const auto& [name, key] : cases) EXPECT_EQ(parseNoteName(name), key) << name;
}

}  // namespace
}  // namespace tf::soundgen
