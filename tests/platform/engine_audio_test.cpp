// Audio sources mixed into one output: volume and rate per source (backwards too), looping,
// one-shots that overlap, pause, stop, is-playing and clip length.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/audio/audio.h"
#include "soundgen/render.h"
#include "support/engine_test_support.h"

namespace tf::test {
namespace {

// A clip whose every frame is `value` on both channels.
ClipPtr constant(float value, int frames) {
    auto c = std::make_shared<AudioClip>();
    c->samples.assign(std::size_t(frames) * 2, value);
    return c;
}

// A clip that climbs by `stepPerFrame` from 0: frame i holds i * stepPerFrame on both channels.
ClipPtr ramp(int frames, float stepPerFrame = 0.1f) {
    auto c = std::make_shared<AudioClip>();
    for (int i = 0; i < frames; ++i) c->samples.insert(c->samples.end(), 2, float(i) * stepPerFrame);
    return c;
}

class EngineAudioTest : public EngineTest {
public:
    AudioSource& source(ClipPtr clip, float volume = 1, float pitch = 1, bool loop = false) {
        auto& s = scene().create("source").add<AudioSource>();
        s.clip = std::move(clip);
        s.setVolume(volume);
        s.setPitch(pitch);
        s.loop = loop;
        return s;
    }
    // The left channel of the next `frames` mixed frames; the right must match it.
    std::vector<float> mix(int frames) {
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        engine().mixer().mix(out.data(), frames);
        std::vector<float> left(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i) {
            left[std::size_t(i)] = out[std::size_t(2 * i)];
            EXPECT_EQ(out[std::size_t(2 * i)], out[std::size_t(2 * i + 1)]) << "frame " << i;
        }
        return left;
    }
    static void expectLevels(const std::vector<float>& got, const std::vector<float>& want,
                             const char* what) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-5) << what << ", frame " << i;
    }
};

struct VoiceCase {
    const char* what;
    ClipPtr clip;
    float volume, pitch;
    bool loop;
    std::vector<float> heard;  // the first frames mixed
    friend void PrintTo(const VoiceCase& c, std::ostream* os) { *os << c.what; }
};

class EngineVoiceTest : public EngineAudioTest, public ::testing::WithParamInterface<VoiceCase> {};

TEST_P(EngineVoiceTest, ASourcePlaysItsClipAtItsOwnVolumeAndRate) {
    const VoiceCase& tc = GetParam();
    source(tc.clip, tc.volume, tc.pitch, tc.loop).play();
    expectLevels(mix(int(tc.heard.size())), tc.heard, tc.what);
}

INSTANTIATE_TEST_SUITE_P(
    Voices, EngineVoiceTest,
    ::testing::Values(
        VoiceCase{"volume", constant(0.5f, 4), 0.5f, 1, false, {0.25f, 0.25f, 0.25f, 0.25f, 0, 0}},
        VoiceCase{"rate 1", ramp(4), 1, 1, false, {0, 0.1f, 0.2f, 0.3f, 0, 0}},
        VoiceCase{"rate 2", ramp(8), 1, 2, false, {0, 0.2f, 0.4f, 0.6f, 0, 0}},
        VoiceCase{"rate 0.5, between frames",
                  ramp(4),
                  1,
                  0.5f,
                  false,
                  {0, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0}},
        VoiceCase{"rate -1 plays backwards from the end", ramp(4), 1, -1, false, {0.3f, 0.2f, 0.1f, 0, 0, 0}},
        VoiceCase{"rate -0.5", ramp(3), 1, -0.5f, false, {0.2f, 0.15f, 0.1f, 0.05f, 0, 0}},
        VoiceCase{"loop", ramp(4), 1, 1, true, {0, 0.1f, 0.2f, 0.3f, 0, 0.1f, 0.2f, 0.3f, 0}},
        VoiceCase{"loop backwards", ramp(4), 1, -1, true, {0.3f, 0.2f, 0.1f, 0, 0.3f, 0.2f, 0.1f, 0, 0.3f}},
        VoiceCase{"loop at rate 2 over an odd length", ramp(5), 1, 2, true, {0, 0.2f, 0.4f, 0.1f, 0.3f, 0}}));

// Clips far longer than a device block, mixed in one go: the mixer's runs between the clip's ends
// meet its careful steps at the ends, at the seam of a loop and at every rate.
std::vector<VoiceCase> longVoices() {
    constexpr int n = 1000;
    constexpr float step = 5e-4f;  // the loudest frame stays well under the limiter
    auto heard = [](int frames, auto position) {
        std::vector<float> v;
        for (int i = 0; i < frames; ++i) {
            const double p = position(i);
            v.push_back(p < 0 ? 0.f : float(p) * step);
        }
        return v;
    };
    return {
        VoiceCase{"a long clip at rate 1 to its end", ramp(n, step), 1, 1, false,
                  heard(n + 5, [](int i) { return i < n ? double(i) : -1; })},
        VoiceCase{"a long loop at rate 1 over its seam twice", ramp(n, step), 1, 1, true,
                  heard(2 * n + 300, [](int i) { return double(i % n); })},
        VoiceCase{"a long clip at rate 0.75, between frames", ramp(n, step), 1, 0.75f, false,
                  heard(1400, [](int i) { return 0.75 * i <= n - 1 ? 0.75 * i : -1; })},
        VoiceCase{"a long loop backwards at rate 2", ramp(n, step), 1, -2, true,
                  heard(1700, [](int i) { return double(((n - 1 - 2 * i) % n + n) % n); })},
        VoiceCase{"a long clip at half volume", ramp(n, step), 0.5f, 1, false,
                  heard(n, [](int i) { return 0.5 * i; })},
    };
}

INSTANTIATE_TEST_SUITE_P(LongVoices, EngineVoiceTest, ::testing::ValuesIn(longVoices()));

TEST_F(EngineAudioTest, SeveralSourcesAreMixedEachWithItsOwnVolumeAndRate) {
    source(constant(0.2f, 1000)).play();
    source(constant(0.2f, 1000), 0.5f, 2).play();  // ends after 500 frames
    source(constant(0.1f, 100), 1, -1).play();     // backwards: 100 frames
    const auto out = mix(1200);
    EXPECT_NEAR(out[0], 0.4f, 1e-5);
    EXPECT_NEAR(out[99], 0.4f, 1e-5);
    EXPECT_NEAR(out[100], 0.3f, 1e-5);
    EXPECT_NEAR(out[499], 0.3f, 1e-5);
    EXPECT_NEAR(out[500], 0.2f, 1e-5);
    EXPECT_NEAR(out[999], 0.2f, 1e-5);
    EXPECT_EQ(out[1000], 0.f);
    EXPECT_EQ(engine().mixer().voiceCount(), 0);
}

TEST_F(EngineAudioTest, OneShotsOverlapAndAddUp) {
    AudioSource& s = source(nullptr, 0.5f);
    const ClipPtr hit = constant(0.2f, 100);
    s.playOneShot(hit);
    const auto first = mix(50);
    s.playOneShot(hit, 0.5f);
    EXPECT_TRUE(s.isPlaying());
    const auto both = mix(100);
    EXPECT_NEAR(first[0], 0.1f, 1e-5);
    EXPECT_NEAR(both[0], 0.1f + 0.05f, 1e-5) << "the second one-shot plays over the first";
    EXPECT_NEAR(both[49], 0.15f, 1e-5);
    EXPECT_NEAR(both[50], 0.05f, 1e-5) << "the first one has ended";
    EXPECT_TRUE(s.isPlaying());
    mix(100);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(EngineAudioTest, PauseHoldsThePlaceAndStopStartsAfresh) {
    AudioSource& s = source(ramp(1000, 0.001f));
    s.play();
    EXPECT_TRUE(s.isPlaying());
    mix(100);
    s.pause();
    EXPECT_FALSE(s.isPlaying());
    const auto paused = mix(100);
    EXPECT_EQ(paused[0], 0.f);
    EXPECT_EQ(paused[99], 0.f);
    s.play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(mix(1)[0], 0.1f, 1e-5) << "play after pause goes on from frame 100";
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(mix(10)[0], 0.f);
    s.play();
    EXPECT_NEAR(mix(1)[0], 0.f, 1e-6) << "play after stop starts from the beginning";
    EXPECT_NEAR(mix(1)[0], 0.001f, 1e-6);
}

TEST_F(EngineAudioTest, AClipThatEndsIsNoLongerPlayingAndATimeIsKept) {
    AudioSource& s = source(constant(0.1f, kAudioRate / 2));
    EXPECT_FLOAT_EQ(s.clip->length(), 0.5f);
    s.play();
    mix(kAudioRate / 4);
    EXPECT_NEAR(s.time(), 0.25f, 1e-4);
    EXPECT_TRUE(s.isPlaying());
    mix(kAudioRate / 4 + 1);
    EXPECT_FALSE(s.isPlaying());
}

// A tone at the level of every rendered sound: -1 dBFS.
ClipPtr loudTone(double hz, int frames, double phase = 0) {
    auto c = std::make_shared<AudioClip>();
    for (int i = 0; i < frames; ++i)
        c->samples.insert(c->samples.end(), 2,
                          soundgen::kTargetPeak * float(std::sin(phase + 2 * M_PI * hz * i / kAudioRate)));
    return c;
}

// Many loud notes at once, as fast taps in the melody maker overlap them: the master bus keeps
// the sum under full scale, and a note alone, before and after, is left exactly as it is.
TEST_F(EngineAudioTest, ManyLoudVoicesNeverClipAndALoneVoiceKeepsItsLevel) {
    const int second = kAudioRate;
    const ClipPtr alone = loudTone(440, second);
    // Alone at full volume: bit for bit.
    source(alone).play();
    std::vector<float> heard = mix(second / 4);
    for (int i = 0; i < second / 4; ++i)
        ASSERT_EQ(heard[std::size_t(i)], alone->samples[std::size_t(2 * i)]) << i;
    mix(second);

    // Twenty-four voices, in and out of phase, two of them constant pushes.
    for (int v = 0; v < 22; ++v) source(loudTone(220 + 37.0 * v, second / 2, 0.3 * v)).play();
    source(constant(0.891f, second / 2)).play();
    source(constant(-0.891f, second / 4), 1, 1).play();
    float peak = 0;
    int atFullScale = 0;
    for (int block = 0; block < second / 2 / Mixer::kBlockFrames + 1; ++block) {
        std::vector<float> out(std::size_t(Mixer::kBlockFrames) * 2);
        engine().mixer().mix(out.data(), Mixer::kBlockFrames);
        for (float x : out) {
            peak = std::max(peak, std::fabs(x));
            atFullScale += std::fabs(x) >= 1;
        }
    }
    EXPECT_EQ(atFullScale, 0);
    EXPECT_LE(peak, Mixer::kLimiterCeiling * 1.00001f);
    EXPECT_GT(peak, 0.5f) << "turned down, not silenced";

    // The loud passage is over; a second later a lone voice is back at its own level.
    mix(second);
    source(alone).play();
    heard = mix(second / 4);
    for (int i = 0; i < second / 4; ++i)
        ASSERT_EQ(heard[std::size_t(i)], alone->samples[std::size_t(2 * i)]) << i;
}

TEST_F(EngineAudioTest, SwitchingTheSourceOffSilencesIt) {
    AudioSource& s = source(constant(0.1f, 1000));
    s.play();
    s.gameObject().setActive(false);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(mix(10)[0], 0.f);
}

// A device that plays in real time is handed a block ahead of what it plays: the clock a source
// keeps is what has been heard, the block handed over last counted as it plays out from when the
// device asked for it, and it runs on past the frames mixed only while the voice itself goes on.
TEST_F(EngineAudioTest, ThePlayedClockCountsOnlyWhatTheDeviceHasPlayed) {
    using namespace std::chrono;
    const double now = duration<double>(steady_clock::now().time_since_epoch()).count();
    const double block = double(Mixer::kBlockFrames) / kAudioRate;
    const double longAgo = now - 3600, farAhead = now + 3600;
    struct Case {
        const char* what;
        int frames;  // of the clip
        float pitch;
        bool loop;
        double askedAt;   // for the second block; NaN: no device (the headless runner)
        int pausedAfter;  // blocks mixed when the source is paused; 0 for never
        double later;
        double heardFrames;  // into the clip
    };
    const double none = std::nan("");
    const Case cases[] = {
        {"no device: all that was mixed", 4000, 1, false, none, 0, 0, 512},
        {"a block the device took long ago is heard", 4000, 1, false, longAgo, 0, 0, 512},
        {"a block the device only just took is not heard yet", 4000, 1, false, farAhead, 0, 0, 256},
        {"at twice the rate, twice as far", 4000, 2, false, farAhead, 0, 0, 512},
        {"a loop comes round again", 300, 1, true, farAhead, 0, 0, 256},
        {"later runs on at the voice's rate", 4000, 1, false, longAgo, 0, 0.01, 512 + 0.01 * kAudioRate},
        {"later on a voice played backwards", 4000, -1, false, longAgo, 0, 0.01,
         4000 - 1 - 512 - 0.01 * kAudioRate},
        {"later ends with the clip", 600, 1, false, longAgo, 0, 1.0, 600},
        {"paused, it stands where it was left", 4000, 1, false, farAhead, 1, 0.5, 256},
        {"paused after the block: it plays out, then stands", 4000, 1, false, longAgo, 2, 0.5, 512},
        {"a block later, the same without a device", 4000, 1, false, none, 0, block, 512 + 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioSource& s = source(constant(0.1f, c.frames), 1, c.pitch, c.loop);
        s.play();
        mix(Mixer::kBlockFrames);
        if (c.pausedAfter == 1) s.pause();
        if (!std::isnan(c.askedAt)) engine().mixer().blockAskedAt(c.askedAt);
        mix(Mixer::kBlockFrames);
        if (c.pausedAfter == 2) s.pause();
        EXPECT_NEAR(s.playedSecondsAfter(c.later) * kAudioRate, c.heardFrames, 1e-6);
        s.stop();
        s.gameObject().setActive(false);
    }
}

}  // namespace
}  // namespace tf::test
