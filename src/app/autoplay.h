#pragma once
// The autoplay bot: plays the song game through the same pointer path as a finger. It taps short
// tiles as they come into reach, presses and holds long tiles until their fill reaches the top,
// and lets a share of tiles go by so that misses happen too. It plays as a keyboard player would,
// one finger to a column, touching the lowest tile of a column first: with the column keys as its
// fingers (BotInput::Keys) it makes the very same moves as with pointers.
#include <map>
#include <set>
#include <string>

#include "backends/headless/headless_runner.h"
#include "platform/core/random.h"

namespace tf {
class ColumnKeys;
namespace songmode {
class SongModePlayer;
}
}  // namespace tf

namespace tf::app {

// Where the bot's fingers go: the headless runner's scripted pointers, or a window's input.
class BotHands {
public:
    virtual ~BotHands() = default;
    virtual Engine& engine() = 0;
    virtual void pointerDown(Vec2 world, int id) = 0;
    virtual void pointerUp(int id) = 0;
    // Hands that have no keys play with pointers only.
    virtual void keyDown(const std::string&) {}
    virtual void keyUp(const std::string&) {}
};

enum class BotInput { Pointer, Keys };

class AutoplayBot {
public:
    AutoplayBot(float accuracy, std::uint32_t seed, BotInput input = BotInput::Pointer)
        : accuracy_(accuracy), input_(input), random_(seed ^ 0xb07u) {}
    // Looks at the scene and queues this frame's pointer events on the runner.
    void beforeFrame(HeadlessRunner& runner);
    void beforeFrame(BotHands& hands);
    // Fingers put down on tiles so far.
    long long touches() const { return touches_; }
    // The frame in which the bot last put a finger down on a tile (for latency measurements).
    long long lastTouchFrame() const { return lastTouchFrame_; }

private:
    // A finger down: a pointer, or a column key.
    struct Touch {
        int pointer = -1;
        std::string key;
        int column = -1;
    };
    struct Hold {
        Touch touch;
        long long releaseFrame;
    };
    void lift(BotHands& hands, const Touch& t);
    Touch touchDown(BotHands& hands, Engine& e, int column, Vec2 at);
    // SONG mode: each tile touched in the frame nearest its note, a long one held to its end.
    void playSongMode(BotHands& hands, Engine& e, const songmode::SongModePlayer& player);
    const songmode::SongModePlayer* songModePlayer(Scene& scene);
    const ColumnKeys* columnKeys(Scene& scene);
    bool columnBusy(int column) const;
    float accuracy_;
    BotInput input_;
    Random random_;
    std::map<std::uint64_t, Hold> holds_;  // long tiles held, by object id
    std::set<std::uint64_t> seen_;         // tiles decided on while in play, by object id
    std::vector<Touch> taps_;              // fingers to lift next frame
    std::vector<std::uint64_t> inPlay_;    // this frame's tiles in play, by object id, sorted
    std::uint64_t keysScene_ = 0;          // the scene whose column keys are keys_
    std::uint64_t songModeScene_ = 0;      // the scene whose SONG mode player is songMode_
    const songmode::SongModePlayer* songMode_ = nullptr;
    std::set<int> songModeSeen_;                             // chart tiles decided on
    std::map<int, std::pair<Touch, double>> songModeHolds_;  // by chart tile: the finger, the note's end
    const ColumnKeys* keys_ = nullptr;
    int nextPointer_ = 1;
    long long lastTouchFrame_ = -1;
    long long touches_ = 0;
};

}  // namespace tf::app
