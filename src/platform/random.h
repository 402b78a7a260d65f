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

private:
    std::uint64_t next();
    std::uint64_t s_[2];
};

}  // namespace tf
