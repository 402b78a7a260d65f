#pragma once
// Routines: C++20 coroutines that the engine resumes between frames. A routine is started by a
// component and belongs to it: switching the component's object off, or destroying it, ends the
// routine. Inside a routine, co_await one of the waits below.
#include <coroutine>
#include <functional>
#include <utility>

namespace tf {

enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double until = 0;     // game or real time at which the wait is over
    long long frame = 0;  // frame number the wait was made in
};

class Routine {
public:
    struct promise_type {
        WaitState wait;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { throw; }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }
    WaitState& wait() { return h_.promise().wait; }
    void resume() { h_.resume(); }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

namespace detail {
// Set by the scheduler while it resumes a routine, so a wait knows the current clocks.
struct Clocks {
    double gameTime = 0;
    double realTime = 0;
    long long frame = 0;
};
const Clocks& clocks();

template <WaitKind K>
struct Await {
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        WaitState& w = h.promise().wait;
        w.kind = K;
        w.frame = clocks().frame;
        if constexpr (K == WaitKind::GameSeconds) w.until = clocks().gameTime + seconds;
        if constexpr (K == WaitKind::RealSeconds) w.until = clocks().realTime + seconds;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Seconds of game time: stands still while the time scale is 0.
inline detail::Await<WaitKind::GameSeconds> WaitSeconds(double s) { return {s}; }
// Seconds of real time: runs on whatever the time scale.
inline detail::Await<WaitKind::RealSeconds> WaitRealSeconds(double s) { return {s}; }
// Until the next frame.
inline detail::Await<WaitKind::NextFrame> NextFrame() { return {}; }
// Until the end of the current frame, after it was drawn.
inline detail::Await<WaitKind::EndOfFrame> EndOfFrame() { return {}; }

}  // namespace tf
