// Rendering: clips have the length, timing, pitch and level the game relies on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/paths.h"
#include "soundgen/render.h"
#include "soundgen/score.h"
#include "soundgen/soundgen.h"

namespace tf::soundgen {
namespace {

namespace fs = std::filesystem;

class SoundgenRender : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        dir_ = fs::temp_directory_path() /
               ("tf-soundgen-render-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(dir_);
        paths::overrideCacheDir(dir_ / "cache");
        forgetClipsInMemory();
    }
    void TearDown() override {
        forgetClipsInMemory();
        fs::remove_all(dir_);
    }
    ClipPtr render(const std::string& text) {
        auto file = dir_ / ("piece" + std::to_string(files_++) + ".notes");
        std::ofstream(file) << text;
        return renderScoreFile(file);
    }
    fs::path dir_;
    int files_ = 0;
};

float peakOf(const AudioClip& c) {
    float p = 0;
    for (float x : c.samples) p = std::max(p, std::abs(x));
    return p;
}

double rmsOf(const AudioClip& c, double from, double to) {
    int f0 = int(from * kAudioRate), f1 = std::min(c.frames(), int(to * kAudioRate));
    double sum = 0;
    for (int f = f0; f < f1; ++f) sum += double(c.samples[size_t(f) * 2]) * c.samples[size_t(f) * 2];
    return std::sqrt(sum / std::max(1, f1 - f0));
}

// Above -80 dB: the reverb keeps a denormal guard of about 1e-8 in the signal at all times.
int firstSoundingFrame(const AudioClip& c) {
    for (int f = 0; f < c.frames(); ++f)
        if (std::abs(c.samples[size_t(f) * 2]) > 1e-4f || std::abs(c.samples[size_t(f) * 2 + 1]) > 1e-4f)
            return f;
    return -1;
}

// Fundamental from the normalised autocorrelation, refined between lags.
double fundamentalHz(const AudioClip& c, double from, double seconds) {
    int start = int(from * kAudioRate), n = int(seconds * kAudioRate);
    auto corr = [&](int lag) {
        double a = 0, e1 = 0, e2 = 0;
        for (int i = start; i < start + n; ++i) {
            double x = c.samples[size_t(i) * 2], y = c.samples[size_t(i + lag) * 2];
            a += x * y, e1 += x * x, e2 += y * y;
        }
        return a / std::sqrt(e1 * e2 + 1e-20);
    };
    int minLag = kAudioRate / 1500, maxLag = kAudioRate / 150;
    std::vector<double> r(size_t(maxLag) + 2);
    double best = -1;
    for (int lag = minLag; lag <= maxLag + 1; ++lag) best = std::max(best, r[size_t(lag)] = corr(lag));
    // The first peak nearly as strong as the best one is the period (later ones are multiples).
    for (int lag = minLag + 1; lag <= maxLag; ++lag) {
        if (r[size_t(lag)] >= 0.9 * best && r[size_t(lag)] >= r[size_t(lag - 1)] &&
            r[size_t(lag)] >= r[size_t(lag + 1)]) {
            double a = r[size_t(lag - 1)], b = r[size_t(lag)], d = r[size_t(lag + 1)];
            double shift = 0.5 * (a - d) / (a - 2 * b + d);
            return kAudioRate / (lag + shift);
        }
    }
    return 0;
}

TEST_F(SoundgenRender, OneShotIsAudibleAtTheTargetPeakAndEndsAfterItsRelease) {
    ClipPtr c = render("tempo 120\npart a program 0\na: [C4 E4 G4]:1\n");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, "piece0");
    // The chord ends at 0.5 s; the release rings on a little, then silence is trimmed.
    EXPECT_GT(c->length(), 0.55f);
    EXPECT_LT(c->length(), 0.5f + float(kTailSeconds));
    EXPECT_NEAR(peakOf(*c), kTargetPeak, 1e-3);
    EXPECT_GT(rmsOf(*c, 0.05, 0.45), 0.05);
    EXPECT_LT(std::abs(c->samples.back()), 1e-3);  // faded, no click at the end
}

int onsetFrame(double tempo, double beat) {
    Score s = parseScore(
        "tempo " + std::to_string(tempo) + "\npart a\na: r:" + std::to_string(beat) + " A4:1", "onset.notes");
    return firstSoundingFrame(AudioClip{"onset", renderScoreSamples(s)});
}

TEST_F(SoundgenRender, NoteStartsAtItsBeat) {
    // The piano sample itself begins with a few milliseconds of near-silence.
    const int attack = int(0.010 * kAudioRate);
    const std::pair<double, double> cases[] = {{120, 2}, {100, 3}, {75, 1.25}, {120, 2.5}, {97, 1}};
    for (const auto& [tempo, beat] : cases) {
        SCOPED_TRACE(testing::Message() << tempo << " BPM, beat " << beat);
        int expected = int(std::lround(beat * 60.0 / tempo * kAudioRate));
        int first = onsetFrame(tempo, beat);
        EXPECT_GE(first, expected);
        EXPECT_LE(first, expected + attack);
    }
}

TEST_F(SoundgenRender, NotesOnTheBlockGridAreExactToTheFrame) {
    // A beat at 120 BPM (24000 frames) and an eighth at 125 BPM (11520) are whole 64-frame blocks.
    EXPECT_EQ(onsetFrame(120, 3) - onsetFrame(120, 2), 24000);
    EXPECT_EQ(onsetFrame(125, 2.5) - onsetFrame(125, 2), 11520);
    // Off the grid a note moves to the nearest block start: never more than 32 frames.
    EXPECT_LE(std::abs(onsetFrame(97, 2) - onsetFrame(97, 1) - 29691), 32);
}

TEST_F(SoundgenRender, LoopLastsExactlyItsWholeBars) {
    // 2.5 beats of notes in 3/4 at 90 BPM: one bar, 2 s, to the frame.
    ClipPtr c = render("tempo 90\nbar 3\nloop\npart a\na: C4:1 E4 G4:0.5\n");
    EXPECT_EQ(c->frames(), 2 * kAudioRate);
    EXPECT_NEAR(peakOf(*c), kTargetPeak, 1e-3);
    // The last note's ring is folded into the start, so the seam has no jump.
    float seamJump = std::abs(c->samples[0] - c->samples[c->samples.size() - 2]);
    EXPECT_LT(seamJump, 0.05f);
    EXPECT_GT(rmsOf(*c, 0, 0.05), 0.0);
}

TEST_F(SoundgenRender, MaxSecondsCutsTheClipWithAFade) {
    ClipPtr c = render("tempo 60\nmaxseconds 0.3\npart a program 48\na: C4:2\n");
    EXPECT_EQ(c->frames(), int(0.3 * kAudioRate));
    EXPECT_GT(rmsOf(*c, 0.1, 0.2), 0.05);
    EXPECT_LT(std::abs(c->samples.back()), 1e-3);
}

TEST_F(SoundgenRender, PedalKeepsANoteRinging) {
    ClipPtr held = render("tempo 120\npart a\na: Ped C4:0.25 r:3 *\n");
    ClipPtr dry = render("tempo 120\npart a\na: C4:0.25 r:3\n");
    // The note is released at 0.125 s; half a second later only the pedalled one still sounds.
    EXPECT_GT(rmsOf(*held, 0.6, 0.8), 4 * rmsOf(*dry, 0.6, 0.8));
}

TEST_F(SoundgenRender, ToneHasThePitchOfItsKeyAndRingsLongEnough) {
    const std::pair<int, double> cases[] = {{69, 440.0}, {81, 880.0}, {59, 246.94}};
    for (const auto& [key, hz] : cases) {
        SCOPED_TRACE(key);
        ClipPtr c = renderTone(0, key, 100, 1.0f);
        EXPECT_GE(c->length(), 1.0f);
        EXPECT_NEAR(fundamentalHz(*c, 0.2, 0.1), hz, hz * 0.015);  // a quarter of a semitone
        EXPECT_NEAR(peakOf(*c), kTargetPeak, 1e-3);
    }
    EXPECT_THROW(renderTone(0, 128, 100, 1.0f), std::invalid_argument);
    EXPECT_THROW(renderTone(0, 60, 100, 0.0f), std::invalid_argument);
}

TEST_F(SoundgenRender, ARenderDoesNotDependOnWhatWasRenderedBefore) {
    Score quiet = parseScore("tempo 120\npart a\na: C4:1 E4\n", "quiet.notes");
    Score wet =
        parseScore("tempo 97\npart a program 48 reverb 127 chorus 127\na: [C3 G3 C4]:3\n", "wet.notes");
    auto first = renderScoreSamples(quiet);
    renderScoreSamples(wet);
    EXPECT_EQ(renderScoreSamples(quiet), first);
}

TEST_F(SoundgenRender, ExcerptCopiesTheWindowWithFades) {
    ClipPtr song = render("tempo 120\nloop\npart a\na: (C4:0.5 E4 G4 C5)x4\n");
    ASSERT_EQ(song->frames(), 4 * kAudioRate);
    ClipPtr e = excerpt(song, 1.0f, 2.0f, 0.5f);
    EXPECT_EQ(e->name, "piece0-preview");
    ASSERT_EQ(e->frames(), 2 * kAudioRate);
    EXPECT_EQ(e->samples[0], 0.0f);
    size_t mid = size_t(kAudioRate) * 2;  // 1 s into the excerpt, before the fade
    EXPECT_EQ(e->samples[mid], song->samples[mid + size_t(kAudioRate) * 2]);
    EXPECT_LT(rmsOf(*e, 1.9, 2.0), 0.2 * rmsOf(*e, 1.0, 1.1));
    EXPECT_LT(std::abs(e->samples.back()), 1e-3);

    EXPECT_EQ(excerpt(song, 3.0f, 5.0f, 0.5f)->frames(), kAudioRate);  // clamped to the clip
    EXPECT_EQ(excerpt(song, 9.0f, 1.0f, 0.5f)->frames(), 0);
}

TEST_F(SoundgenRender, BadNoteDataIsReportedWithTheFileName) {
    try {
        render("tempo 120\npart a\na: C4 Q4\n");
        FAIL() << "accepted";
    } catch (const ScoreError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("piece0.notes:3:", 0), 0u) << e.what();
    }
    EXPECT_THROW(renderScoreFile(dir_ / "missing.notes"), std::runtime_error);
}

}  // namespace
}  // namespace tf::soundgen
