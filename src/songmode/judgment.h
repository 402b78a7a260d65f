#pragma once
// How a tap in SONG mode is judged against its note, and the tally of a run.
#include <array>

namespace tf::songmode {

enum class Judgment { Perfect, Good, Early, Late, Miss };
inline constexpr int kJudgmentCount = 5;

inline constexpr double kPerfectSeconds = 0.040;
inline constexpr double kGoodSeconds = 0.090;

// `error` is the tap's time less its note's: negative is early.
Judgment judge(double errorSeconds);
// "PERFECT", "GOOD", "EARLY", "LATE", "MISS".
const char* judgmentWord(Judgment j);

struct RunTally {
    std::array<int, kJudgmentCount> counts{};
    int combo = 0;  // tiles hit in a row so far
    int longestCombo = 0;
    int chartTiles = 0;  // the whole chart, judged or not

    void add(Judgment j);
    int count(Judgment j) const { return counts[std::size_t(j)]; }
    int judged() const;
    int hits() const { return judged() - count(Judgment::Miss); }
    // Share of the judged tiles' timing: a PERFECT counts whole, a GOOD 0.75, EARLY and LATE 0.4.
    double accuracy() const;
    // By the share of the chart hit: a half for one star, 80 % for two, 95 % for three.
    int stars() const;
};

}  // namespace tf::songmode
