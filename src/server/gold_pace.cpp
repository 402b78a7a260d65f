/*
 * Bounds how far a gold value may rise in a given time, by integrating the highest pay rate over
 * one unbroken run of that length.
 */
#include "gold_pace.h"

#include <algorithm>
#include <cmath>

namespace tf::server {

namespace {
constexpr double kHitsPerSecond = 16;
constexpr double kLargestMultiplier = 6;
constexpr double kBasePoints = 2, kSecondsPerExtraPoint = 50;
constexpr double kLongTileGoldPerSecond = 20;
}  // namespace

std::int64_t mostGoldPaidIn(double seconds) {
    // Written as a negation so that NaN pays nothing too.
    if (!(seconds > 0)) return 0;
    // The integral of hits * multiplier * (base + g / 50) + long tiles, from 0 to `seconds`.
    const double g = std::min(seconds, 1e9);
    // A run of 50 s gives 96 * (100 + 25) + 1000 = 13000. At the cap of 1e9 s the sum is about
    // 9.6e17, which still fits in 64 bits.
    const double paid =
        kHitsPerSecond * kLargestMultiplier * (kBasePoints * g + g * g / (2 * kSecondsPerExtraPoint)) +
        kLongTileGoldPerSecond * g;
    return paid >= 9e18 ? INT64_MAX / 4 : std::int64_t(std::ceil(paid));
}

std::int64_t highestGoldAllowed(std::int64_t lastValue, double secondsSinceLastValue) {
    return lastValue + mostGoldPaidIn(secondsSinceLastValue) + kGoldPaceSlack;
}

}  // namespace tf::server
