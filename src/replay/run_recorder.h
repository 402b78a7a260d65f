#pragma once
// Records every run of the song game and of the scored melody game as the engine plays it, and
// keeps each finished run in the data folder (see replay_library.h). It only watches: a run plays
// exactly as it would without it. It hears the music's played clock as the mixer's keeper while it
// records (see platform/audio/played_clock.h), and it outlives the engine it watches.
#include <filesystem>
#include <memory>

#include "platform/audio/played_clock.h"
#include "platform/core/frame_watcher.h"
#include "replay/replay.h"

namespace tf::replay {

class RunRecorder : public FrameWatcher, public PlayedClockKeeper {
public:
    // `folder`: where runs are kept; empty keeps none (the last run is still there to watch).
    explicit RunRecorder(std::filesystem::path folder, std::string build = {});
    ~RunRecorder() override;
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // The recorder of the running game, if any (the game-over panel's WATCH asks it).
    static RunRecorder* active() { return active_; }

    // A run ends with the last frame of its scene: the loader then sets time running for the next
    // scene, which is none of the run's doing (a run frozen on its game-over panel ends frozen).
    void sceneLeaving(Engine& engine) override { finish(engine); }
    void sceneBuilding(Engine& engine, int buildIndex) override;
    void frameInput(Engine& engine, double realDeltaSeconds, const std::vector<PointerInput>& pointers,
                    const KeyInput& keys) override;
    double reading(const PlayedReading& r) override;

    // Ends the run being recorded, if any, as things stand now, and keeps it.
    void finish(Engine& engine);
    bool recording() const { return current_ != nullptr; }
    // The run recorded so far, as if it ended now (nullptr when none is being recorded).
    std::shared_ptr<const Replay> sofar(Engine& engine) const;
    // The last run finished.
    std::shared_ptr<const Replay> last() const { return last_; }
    // Where the last run finished was kept ("" if it was not).
    const std::filesystem::path& lastFile() const { return lastFile_; }

private:
    void drop(const char* why);

    std::filesystem::path folder_;
    std::string build_;
    std::unique_ptr<Replay> current_;
    std::shared_ptr<const Replay> last_;
    std::filesystem::path lastFile_;
    int lastWidth_ = 0, lastHeight_ = 0;
    std::size_t readingsInFrame_ = 0;
    inline static RunRecorder* active_ = nullptr;
};

// The run's result as the headless summary line reports it.
Result currentResult(Engine& engine);

}  // namespace tf::replay
