#pragma once
// A replay: everything a run of the song game or of the scored melody game depended on (the
// content it was played with, the choices carried into its scene, the store's balances, the
// engine's clock and random generators as the scene was built) and every frame's length and input.
// Played again, it gives the same run draw for draw, whatever the frame rate it was played at.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"

namespace tf::replay {

// Format 3 added the music's played clock; files of format 2 are still read and played as they
// were recorded, on the clock the frames drive.
inline constexpr int kFormatVersion = 3;
inline constexpr int kOldestFormatVersion = 2;
// Anything larger is not a replay this game wrote: three minutes of play take a few KiB.
inline constexpr std::size_t kMaxFileBytes = 4u << 20;
// About four and a half hours at 60 frames a second; a run can't be longer than the song lets it.
inline constexpr std::size_t kMaxFrames = 1u << 20;

// How a song is played. Classic is the endless game; the other modes come with the song game.
enum class Mode : std::uint8_t { Classic = 0, Song = 1 };
const char* modeName(Mode m);
std::optional<Mode> modeFromName(std::string_view name);

// The choices the menus hand to the game scene.
struct Choices {
    int scene = 5;  // 5 song game, 3 scored melody game
    Mode mode = Mode::Classic;
    int song = 0;
    float rpm = 0;
    int musicButton = 0;
    std::vector<std::string> hitSounds;  // sound names (their files' stems) in the list's order
    bool vibrate = true;
    int instrument = 0;
    std::vector<std::int32_t> melody;  // semitone numbers
    int pointsBonus = 0, diamondBonus = 0;
    float speedBonus = 0;
    bool timeActive = false, readyGame = true, loseGameScene = true;
    float fallSpeed = 0;
    int lives = 3;
};

// What the store and the engine held as the run's scene was built.
struct Start {
    int gold = 0, diamonds = 0, best = 0;
    bool tutorialSeen = true;
    bool countIn = true;
    int audioOffsetMs = 0;  // SONG mode judges taps by the music as the player heard it
    std::array<std::string, 4> columnKeys{"D", "F", "J", "K"};
    EngineClock clock;
    Random::State random, effectsRandom;
    int screenWidth = 540, screenHeight = 960;  // the window's drawable size in pixels
};

// The run as it ended: the fields of the headless summary line.
struct Result {
    int score = 0, hits = 0, misses = 0, lives = 3;
    bool gameOver = false;
    bool paused = false;
    double gameSeconds = 0;
    long long frames = 0;
    bool operator==(const Result&) const = default;
};

// A frame that brought something: input, or a new screen size.
struct FrameInput {
    std::uint32_t frame = 0;
    std::vector<PointerInput> pointers;
    KeyInput keys;                          // dropped files are not kept
    int screenWidth = 0, screenHeight = 0;  // 0: unchanged
};

// A reading of the music's played clock (see platform/audio/played_clock.h): the frame it was
// taken in, and what it read. SONG mode's tiles keep to it, so a run plays again with the clock its
// player had, whatever sound device gave it.
struct ClockReading {
    std::uint32_t frame = 0;
    double seconds = 0;
    bool operator==(const ClockReading&) const = default;
};
// A frame takes a fresh reading of each source it reads, and again after one is started or
// stopped: more than this in one frame is not a run of this game.
inline constexpr std::size_t kMaxReadingsInAFrame = 16;
// Longer than any song the game plays, and than any clip a source loops.
inline constexpr double kMaxClockSeconds = 3600;
// How far a sound device's played clock may stray from the clock the frames give, beyond the frame
// being run (a device plays on through a long frame before the game reads it): its buffer, its own
// crystal, a stall or two. A replay whose clock goes further was not played at the song's speed.
inline constexpr double kClockDriftSeconds = 0.5;

struct Replay {
    std::uint64_t content = 0;  // content identity of the song (or melody game) and tables played
    std::string build;          // the version that recorded it, for messages only
    Choices choices;
    Start start;
    Result claim;
    std::vector<double> frameSeconds;  // one per frame
    std::vector<FrameInput> inputs;    // in frame order, at most one per frame
    // Every reading of the played clock, in the order the run took them. A file of format 2 has
    // none and plays on the clock the frames drive (clockRecorded false).
    bool clockRecorded = true;
    std::vector<ClockReading> clock;
};

// Frame lengths are kept exactly: 1/60 s (the headless clock) or a whole number of microseconds.
// A window's frame lengths are rounded with this before the engine sees them.
double representableFrameSeconds(double seconds);

std::string encode(const Replay& r);
// Refuses anything this game did not write whole: nullopt and a sentence saying why.
std::optional<Replay> decode(std::string_view bytes, std::string& why);

std::optional<Replay> readFile(const std::string& path, std::string& why);
bool writeFile(const std::string& path, const Replay& r);

}  // namespace tf::replay
