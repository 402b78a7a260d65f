#pragma once
// Shared by the engine tests: one engine over an empty live scene, driven at 60 frames a second,
// with pointers placed by world position, and a journal into which the small fixture components
// of each test write what they hear.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/store/prefs.h"
#include "platform/ui/camera.h"

namespace tf::test {

// What the fixture components heard, one line each, in the order they heard it.
class Journal {
public:
    void add(std::string line) { lines_.push_back(std::move(line)); }
    const std::vector<std::string>& lines() const { return lines_; }
    int count(std::string_view line) const {
        int n = 0;
        for (const auto& l : lines_) n += l == line;
        return n;
    }
    void clear() { lines_.clear(); }
    // "a b c", for messages that a reader can follow.
    std::string joined() const {
        std::string out;
        for (const auto& l : lines_) out += (out.empty() ? "" : " ") + l;
        return out;
    }

private:
    std::vector<std::string> lines_;
};

// Public, so that the lambdas of case tables can drive the engine too.
class EngineTest : public ::testing::Test {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    EngineTest() : engine_(EngineOptions{1, false}, Prefs::inMemory(), nullptr) {}

    Engine& engine() { return engine_; }
    Scene& scene() { return engine_.scene(); }

    // Runs frames of `dt` seconds; pointers queued since the last frame go into the first one.
    void step(int frames = 1, double dt = kFrame) {
        for (int i = 0; i < frames; ++i) {
            engine_.frame(dt, queued_);
            queued_.clear();
        }
    }
    void stepSeconds(double seconds) { step(int(seconds / kFrame + 0.5)); }

    // Pointers by world position (or canvas pixels), handled in the next frame.
    void down(Vec2 world, int id = 0) { downCanvas(Camera::worldToCanvas(world), id); }
    void move(Vec2 world, int id = 0) { moveCanvas(Camera::worldToCanvas(world), id); }
    void downCanvas(Vec2 canvas, int id = 0) {
        queued_.push_back({id, PointerInput::Phase::Down, canvas});
        last_[id] = canvas;
    }
    void moveCanvas(Vec2 canvas, int id = 0) {
        queued_.push_back({id, PointerInput::Phase::Move, canvas});
        last_[id] = canvas;
    }
    // Lifts a finger where it last was.
    void up(int id = 0) { queued_.push_back({id, PointerInput::Phase::Up, last_[id]}); }

    // Declared before the engine, so that hooks run while the engine goes away can still write.
    Journal journal;

private:
    Engine engine_;
    std::vector<PointerInput> queued_;
    std::map<int, Vec2> last_;
};

}  // namespace tf::test
