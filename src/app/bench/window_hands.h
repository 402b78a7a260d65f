#pragma once
// The bot's fingers as a window's input: handed straight to the next frame, or put through the
// SDL event queue like a touch screen's.
#include <functional>
#include <map>
#include <vector>

#include "app/autoplay.h"
#include "backends/sdl/sdl_backend.h"
#include "platform/ui/camera.h"

namespace tf::app {

class WindowHands final : public BotHands {
public:
    WindowHands(Engine& e, Backend& b, bool throughEvents)
        : engine_(e), backend_(b), throughEvents_(throughEvents) {}
    Engine& engine() override { return engine_; }
    void pointerDown(Vec2 world, int id) override {
        const Vec2 at = Camera::worldToCanvas(world);
        held_[id] = at;
        send({id, PointerInput::Phase::Down, at});
        if (onDown) onDown();
    }
    void pointerUp(int id) override {
        auto it = held_.find(id);
        if (it == held_.end()) return;
        send({id, PointerInput::Phase::Up, it->second});
        held_.erase(it);
    }
    std::vector<PointerInput> direct;
    std::function<void()> onDown;

private:
    void send(const PointerInput& p) {
        if (throughEvents_)
            sdl::pushTouch(backend_, p);
        else
            direct.push_back(p);
    }
    Engine& engine_;
    Backend& backend_;
    bool throughEvents_;
    std::map<int, Vec2> held_;
};

}  // namespace tf::app
