#pragma once
// A replay watched inside the running game (WATCH on the results and game-over panels): the engine
// plays the run again from its start, in a store of its own holding what the run saw, paced by the
// run's own frame lengths, with the player's input set aside. A run is deterministic, so when the
// last frame has run the scene stands exactly where the player left it; the player's store and the
// recorder come back, the music is put where the run's clock left it, and play goes on from there.
// Escape (or the back key) skips to that end, but in SONG mode, whose music is heard as it plays.
#include <functional>
#include <memory>
#include <optional>

#include "platform/core/frame_stand_in.h"
#include "replay/replay.h"
#include "replay/replay_playback.h"

namespace tf {
class Engine;
class FrameWatcher;
class Prefs;
class Scene;
}  // namespace tf

namespace tf::replay {

class WatchedReplay : public FrameStandIn {
public:
    // `comeBack` is called on the scene once the last frame has run, the player's store in place.
    WatchedReplay(std::shared_ptr<const Replay> run, std::function<void(Scene&)> comeBack = {});
    // Gives back what was put aside when it did not get to the end (the game closing meanwhile).
    ~WatchedReplay() override;

    void play(Engine& engine, double realSeconds, const std::vector<PointerInput>& pointers,
              const KeyInput& keys) override;
    bool finished() const override { return finished_; }

    // The player's time this watch lets pile up at most, a stalled window catching up.
    static constexpr double kMostBehindSeconds = 0.25;

private:
    void begin(Engine& engine);
    void end(Engine& engine);

    std::shared_ptr<const Replay> run_;
    std::function<void(Scene&)> comeBack_;
    Engine* engine_ = nullptr;
    std::unique_ptr<Prefs> playerPrefs_;
    FrameWatcher* recorder_ = nullptr;
    int screenWidth_ = 0, screenHeight_ = 0;
    Playback playback_;
    std::optional<RecordedClockInUse> recordedClock_;
    double due_ = 0;
    bool finished_ = false;
};

}  // namespace tf::replay
