#include "platform/core/random.h"

#include <algorithm>

namespace tf {

void Random::reseed(std::uint64_t seed) {
    // splitmix64 spreads any seed, 0 included, over the generator's state.
    auto mix = [&seed] {
        std::uint64_t z = (seed += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    };
    s_[0] = mix();
    s_[1] = mix();
}

std::uint64_t Random::next() {  // xorshift128+
    std::uint64_t a = s_[0];
    const std::uint64_t b = s_[1];
    s_[0] = b;
    a ^= a << 23;
    s_[1] = a ^ b ^ (a >> 17) ^ (b >> 26);
    return s_[1] + b;
}

float Random::range(float lo, float hi) {
    // 24 random bits over [0, 2^24] inclusive make both ends reachable.
    const std::uint64_t r = next() % ((1u << 24) + 1);
    const float v = lo + (hi - lo) * (float(r) / float(1u << 24));
    // Rounding of the width can carry the top draws a hair past hi (as in -12.08 to 11.14).
    return std::clamp(v, std::min(lo, hi), std::max(lo, hi));
}

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    return lo + int(next() % std::uint64_t(std::int64_t(hi) - lo));
}

}  // namespace tf
