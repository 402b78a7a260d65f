/*
 * Sorts a tap's timing error into a judgment and tallies a run's judgments. The tally stores only
 * the counts and the two combos. The shares are worked out afresh on each call: accuracy over the
 * tiles judged so far, stars over the whole chart.
 */
#include "songmode/judgment.h"

#include <algorithm>
#include <cmath>

namespace tf::songmode {

Judgment judge(double errorSeconds) {
    // A hair of slack, so a tap that lands on the bound by the sample clock counts inside it.
    const double e = std::abs(errorSeconds) - 1e-9;
    if (e <= kPerfectSeconds) return Judgment::Perfect;
    if (e <= kGoodSeconds) return Judgment::Good;
    // Outside both windows only the sign decides: -0.120 is Early, 0.120 is Late. Miss never comes
    // from here; the caller adds it.
    return errorSeconds < 0 ? Judgment::Early : Judgment::Late;
}

const char* judgmentWord(Judgment j) {
    switch (j) {
        case Judgment::Perfect:
            return "PERFECT";
        case Judgment::Good:
            return "GOOD";
        case Judgment::Early:
            return "EARLY";
        case Judgment::Late:
            return "LATE";
        case Judgment::Miss:
            break;
    }
    return "MISS";
}

void RunTally::add(Judgment j) {
    counts[std::size_t(j)] += 1;
    // Early and Late still carry the combo on; only a Miss breaks it.
    combo = j == Judgment::Miss ? 0 : combo + 1;
    longestCombo = std::max(longestCombo, combo);
}

int RunTally::judged() const {
    int n = 0;
    for (int c : counts) n += c;
    return n;
}

double RunTally::accuracy() const {
    const int n = judged();
    if (n == 0) return 0;
    // Two Perfect, one Good and one Miss give 2.75 / 4 = 0.6875.
    const double points = count(Judgment::Perfect) + 0.75 * count(Judgment::Good) +
                          0.4 * (count(Judgment::Early) + count(Judgment::Late));
    return points / n;
}

int RunTally::stars() const {
    // Taking the larger keeps the share at 1 or below even while chartTiles is still 0.
    const int total = std::max(chartTiles, judged());
    if (total == 0) return 0;
    const double share = double(hits()) / total;
    if (share >= 0.95) return 3;
    if (share >= 0.8) return 2;
    if (share >= 0.5) return 1;
    return 0;
}

}  // namespace tf::songmode
