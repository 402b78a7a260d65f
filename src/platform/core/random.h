#pragma once
// Seedable random numbers: the same seed gives the same game.
#include <cstdint>

namespace tf {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);
    // A float from lo to hi, both ends included.
    float range(float lo, float hi);
    // An integer from lo (included) to hi (excluded); lo when hi <= lo.
    int range(int lo, int hi);
    float value() { return range(0.f, 1.f); }

    // The whole generator, so that a run can be started again from the very draw it started at.
    struct State {
        std::uint64_t a = 0, b = 0;
        bool operator==(const State&) const = default;
    };
    State state() const { return {s_[0], s_[1]}; }
    void restore(State s) {
        s_[0] = s.a;
        s_[1] = s.b;
    }

private:
    std::uint64_t next();
    std::uint64_t s_[2];
};

}  // namespace tf
