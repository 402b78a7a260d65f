// Replay files are untrusted: whatever a damaged, truncated, oversized or hostile file holds, the
// game refuses it with a sentence saying why, and never crashes or takes memory the file did not
// earn. Kept runs: the last twenty and the best of each song and mode, in the data folder; a
// three-minute run is a few KiB. `tilefall --headless --replay` prints the summary the run ended with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <regex>
#include <string>

#include "platform/audio/audio_clip.h"
#include "replay/replay.h"
#include "replay/replay_library.h"

namespace tf::replay {
namespace {

namespace fs = std::filesystem;

// A run as the recorder leaves it: a choice of song, a start, a claim and some frames of input.
Replay sample(int frames = 600) {
    Replay r;
    r.content = 0x1234'5678'9abc'def0ull;
    r.build = "tilefall test";
    r.choices.song = 2;
    r.choices.hitSounds = {"piano", ""};
    r.start.columnKeys = {"D", "F", "J", "K"};
    r.start.random = {11, 12};
    r.start.effectsRandom = {13, 14};
    r.claim = {120, 40, 1, 2, false, false, 10.0, 0};
    for (int f = 0; f < frames; ++f) {
        r.frameSeconds.push_back(f % 7 == 3 ? 0.016123 : 1.0 / 60);
        if (f % 11 == 0) {
            FrameInput in;
            in.frame = std::uint32_t(f);
            in.pointers.push_back({f % 3, PointerInput::Phase(f % 3), {float(f), 400.5f}});
            if (f % 22 == 0) in.keys.keyEvents.push_back({f % 44 ? "D" : "Escape", true, false});
            if (f == 99) in.keys.focusLost = true;
            r.inputs.push_back(in);
        }
    }
    r.claim.frames = frames;
    // The music's clock, a reading a frame; one frame reads it again after its song starts over,
    // and one reading is not a whole number of samples.
    for (int f = 0; f < frames; ++f) r.clock.push_back({std::uint32_t(f), f * 800.0 / kAudioRate});
    if (frames > 5) r.clock.insert(r.clock.begin() + 6, {5, 0});
    if (frames > 9) r.clock[9].seconds = 0.1234567;
    return r;
}

TEST(ReplayFile, ARunComesBackWholeFromItsBytes) {
    const Replay r = sample();
    std::string why;
    const auto back = decode(encode(r), why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->content, r.content);
    EXPECT_EQ(back->choices.hitSounds, r.choices.hitSounds);
    EXPECT_EQ(back->claim, r.claim);
    EXPECT_EQ(back->frameSeconds, r.frameSeconds);
    ASSERT_EQ(back->inputs.size(), r.inputs.size());
    for (std::size_t i = 0; i < r.inputs.size(); ++i) {
        EXPECT_EQ(back->inputs[i].frame, r.inputs[i].frame);
        ASSERT_EQ(back->inputs[i].pointers.size(), r.inputs[i].pointers.size());
        EXPECT_EQ(back->inputs[i].pointers[0].pos.x, r.inputs[i].pointers[0].pos.x);
        EXPECT_EQ(back->inputs[i].keys.keyEvents.size(), r.inputs[i].keys.keyEvents.size());
        EXPECT_EQ(back->inputs[i].keys.focusLost, r.inputs[i].keys.focusLost);
    }
    EXPECT_TRUE(back->clockRecorded);
    EXPECT_EQ(back->clock, r.clock);

    // A run kept before the clock was: read as it was written, to play on the clock the frames drive.
    Replay older = r;
    older.clockRecorded = false;
    older.clock.clear();
    const std::string olderBytes = encode(older);
    EXPECT_EQ(olderBytes[4], char(2));
    const auto olderBack = decode(olderBytes, why);
    ASSERT_TRUE(olderBack) << why;
    EXPECT_FALSE(olderBack->clockRecorded);
    EXPECT_TRUE(olderBack->clock.empty());
    EXPECT_EQ(olderBack->frameSeconds, r.frameSeconds);
}

TEST(ReplayFile, DamagedTruncatedOversizedAndForeignFilesAreRefusedWithAReason) {
    const std::string good = encode(sample());
    struct Case {
        const char* what;
        std::function<std::string()> bytes;
        const char* says;
    };
    const Case cases[] = {
        {"empty", [] { return std::string(); }, "not a replay"},
        {"another kind of file", [] { return std::string("\x89PNG\r\n\x1a\n0000000000000", 21); },
         "not a replay"},
        {"a later format",
         [&] {
             std::string b = good;
             b[4] = 9;
             return b;
         },
         "format 9"},
        {"an earlier format than any kept",
         [&] {
             std::string b = good;
             b[4] = 1;
             return b;
         },
         "format 1"},
        {"truncated by a byte", [&] { return good.substr(0, good.size() - 1); }, "damaged or truncated"},
        {"truncated to its header", [&] { return good.substr(0, 12); }, "damaged or truncated"},
        {"a byte flipped",
         [&] {
             std::string b = good;
             b[good.size() / 2] ^= 0x20;
             return b;
         },
         "damaged"},
        {"larger than any replay", [] { return std::string(kMaxFileBytes + 1, 'x'); }, "too large"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(decode(c.bytes(), why)) << c.what;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    }
}

TEST(ReplayFile, NoCutAndNoFlippedByteGetsPastTheChecks) {
    const std::string good = encode(sample(200));
    std::string why;
    for (std::size_t n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(decode(good.substr(0, n), why)) << "cut to " << n << " bytes";
        EXPECT_FALSE(why.empty());
    }
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        std::string b = good;
        b[random() % b.size()] ^= char(1 + random() % 255);
        EXPECT_FALSE(decode(b, why)) << "flip " << i;
    }
}

// A file whose checksum is right but whose body lies: the parser is the last line of defence.
// The body is rewritten through the format's own writer, then one field is made hostile.
TEST(ReplayFile, AHostileBodyWithARightChecksumIsRefusedWithoutTakingMemory) {
    auto hostile = [](const std::function<void(Replay&)>& edit) {
        Replay r = sample(50);
        edit(r);
        return encode(r);
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"a screen of no size", hostile([](Replay& r) { r.start.screenWidth = 0; }), "screen size"},
        {"a screen wider than any", hostile([](Replay& r) { r.start.screenWidth = 100000; }), "screen size"},
        {"a negative song", hostile([](Replay& r) { r.choices.song = -4; }), "no song"},
        {"a scene that scores nothing", hostile([](Replay& r) { r.choices.scene = 0; }), "scored game"},
        {"more hit sounds than a list holds",
         hostile([](Replay& r) { r.choices.hitSounds.assign(5000, "x"); }), "too many hit sounds"},
        {"a name too long", hostile([](Replay& r) { r.start.columnKeys[0] = std::string(300, 'k'); }),
         "too many characters"},
        {"no frames", hostile([](Replay& r) { r.frameSeconds.clear(), r.inputs.clear(), r.clock.clear(); }),
         "no frames"},
        {"a frame of a minute", hostile([](Replay& r) { r.frameSeconds[3] = 60; }), "lasts too long"},
        {"more frames than any run",
         hostile([](Replay& r) { r.frameSeconds.assign(kMaxFrames + 1, 1.0 / 60), r.inputs.clear(); }),
         "too many frames"},
        {"a clock that is not a number",
         hostile([](Replay& r) { r.start.clock.gameTime = std::numeric_limits<double>::infinity(); }),
         "not finite"},
        {"a clock reading past the last frame", hostile([](Replay& r) {
             r.clock = {{2, 0.1}, {50, 0.2}};
         }),
         "past the last frame"},
        {"more clock readings in a frame than a frame takes", hostile([](Replay& r) {
             r.clock.assign(kMaxReadingsInAFrame + 1, {3, 0.5});
         }),
         "too many clock readings in a frame"},
        {"a clock reading before any song", hostile([](Replay& r) {
             r.clock = {{2, -0.25}};
         }),
         "out of range"},
        {"a clock reading past any song", hostile([](Replay& r) {
             r.clock = {{2, 2 * kMaxClockSeconds}};
         }),
         "out of range"},
        {"a clock reading that is not a number", hostile([](Replay& r) {
             r.clock = {{2, std::numeric_limits<double>::quiet_NaN()}};
         }),
         "not finite"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(decode(c.bytes, why)) << c.what;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    }
}

TEST(ReplayFile, AThreeMinuteRunIsWellUnderSixtyFourKiB) {
    // A busy player in a window, in SONG mode: every frame a length of its own around the
    // display's refresh, five taps a second spread over the screen, and the music's clock read
    // each frame from a sound device that takes 256 frames at a time, a block or two ahead.
    Replay r = sample(0);
    r.choices.mode = Mode::Song;
    std::mt19937 random(3);
    double t = 0;
    long long played = 0;
    for (int f = 0; f < 180 * 60; ++f) {
        r.frameSeconds.push_back(representableFrameSeconds((16667 + int(random() % 1001) - 500) * 1e-6));
        t += r.frameSeconds.back();
        played = std::max(played, (std::llround(t * kAudioRate) / 256 + long(random() % 3)) * 256);
        r.clock.push_back({std::uint32_t(f), double(played) / kAudioRate});
        if (f % 6 > 1) continue;
        FrameInput in;
        in.frame = std::uint32_t(f);
        in.pointers.push_back({f % 4,
                               f % 6 == 0 ? PointerInput::Phase::Down : PointerInput::Phase::Up,
                               {float(random() % 1080) * 0.5f, float(random() % 1920) * 0.5f}});
        r.inputs.push_back(in);
    }
    const std::string bytes = encode(r);
    // 43 KiB of it are the taps; the clock adds 5.
    EXPECT_LT(bytes.size(), 56u * 1024u);
    std::string why;
    const auto back = decode(bytes, why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->frameSeconds, r.frameSeconds);
    EXPECT_EQ(back->clock, r.clock);
}

TEST(ReplayLibrary, KeepsTheLastTwentyRunsAndTheBestOfEachSongAndMode) {
    const fs::path folder = fs::temp_directory_path() / ("tilefall-replays-" + std::to_string(getpid()));
    fs::remove_all(folder);
    ReplayLibrary library(folder);
    std::string why;
    for (int i = 1; i <= 23; ++i) {
        Replay r = sample(30);
        r.choices.song = i % 2;
        r.choices.mode = i % 3 ? Mode::Classic : Mode::Song;
        r.claim.score = (i * 37) % 50;
        ASSERT_TRUE(library.keep(r, why)) << why;
    }
    const auto recent = library.recent();
    ASSERT_EQ(recent.size(), ReplayLibrary::kRecentKept);
    // Newest first: the last run kept is the 23rd.
    EXPECT_EQ(recent.front().filename(), "000023.tfr");
    EXPECT_EQ(recent.back().filename(), "000004.tfr");
    for (int song = 0; song < 2; ++song)
        for (Mode mode : {Mode::Classic, Mode::Song}) {
            int best = -1;
            for (int i = 1; i <= 23; ++i)
                if (i % 2 == song && (i % 3 ? Mode::Classic : Mode::Song) == mode)
                    best = std::max(best, (i * 37) % 50);
            Choices c;
            c.song = song;
            c.mode = mode;
            const auto kept = readFile(library.bestFile(c).string(), why);
            ASSERT_TRUE(kept) << why;
            EXPECT_EQ(kept->claim.score, best) << "song " << song << " " << modeName(mode);
        }
    fs::remove_all(folder);
}

// The command line, as a player or the verifier uses it.
struct CliResult {
    int status;
    std::string out;
};

CliResult run(const std::string& args) {
    std::string cmd = std::string(TILEFALL_BINARY) + " " + args;
    if (const char* cache = std::getenv("TILEFALL_TEST_CACHE")) cmd += std::string(" --cache-dir ") + cache;
    cmd += " 2>&1";
    CliResult r{0, {}};
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    while (fgets(buf.data(), int(buf.size()), p)) r.out += buf.data();
    r.status = pclose(p);
    return r;
}

std::string lastLine(const std::string& out) {
    const auto end = out.find_last_not_of('\n');
    const auto start = out.rfind('\n', end);
    return out.substr(start == std::string::npos ? 0 : start + 1,
                      end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// The fields a replay must give back, without the clock of the machine that ran it.
std::string played(const std::string& summary) {
    return std::regex_replace(summary, std::regex(R"( wall_seconds=[\d.]+)"), "");
}

TEST(ReplayCommandLine, AHeadlessRunIsKeptAndItsReplayPrintsTheSameSummary) {
    const fs::path data = fs::temp_directory_path() / ("tilefall-replay-cli-" + std::to_string(getpid()));
    fs::remove_all(data);
    const CliResult game = run(
        "--headless --autoplay --accuracy 0.7 --seconds 40 --seed 4 --no-render --data-dir " + data.string());
    ASSERT_EQ(game.status, 0) << game.out;
    const fs::path kept = data / "replays" / "recent" / "000001.tfr";
    ASSERT_TRUE(fs::exists(kept)) << game.out;
    EXPECT_TRUE(fs::exists(data / "replays" / "best" / "song-0-classic.tfr"));
    const CliResult again = run("--headless --replay " + kept.string());
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(played(lastLine(again.out)), played(lastLine(game.out)));

    // A damaged copy is refused with the reason, and nothing else is printed as a summary.
    std::string bytes;
    {
        std::ifstream in(kept, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const fs::path damaged = data / "damaged.tfr";
    std::ofstream(damaged, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    const CliResult refused = run("--headless --replay " + damaged.string());
    EXPECT_EQ(WEXITSTATUS(refused.status), 2);
    EXPECT_NE(refused.out.find("damaged or truncated"), std::string::npos) << refused.out;
    EXPECT_EQ(refused.out.find("summary:"), std::string::npos);
    const CliResult missing = run("--headless --replay " + (data / "none.tfr").string());
    EXPECT_EQ(WEXITSTATUS(missing.status), 2);
    EXPECT_NE(missing.out.find("cannot open"), std::string::npos) << missing.out;
    fs::remove_all(data);
}

}  // namespace
}  // namespace tf::replay
