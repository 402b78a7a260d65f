#pragma once
// The most gold the game can pay in a stretch of time, from its rules, so that the service can
// refuse a gold statistic that rose faster than anyone could have played it (docs/online.md).
//
// The game sends the gold balance only from its main menu, so every run played between two
// values the service took began after the first of them: the rise between them is at most what
// one run of that length pays. A run pays, per second of play at game time g:
//   hits:       4 columns, each one tile that fades for 60 frames after a hit before it can come
//               back; at the window's 240 frames a second at most, 16 hits a second;
//   per hit:    the music button's (or instrument's) multiplier, 6 at most in the content
//               tables, times the base points, 2 + g / 50 (one more every 50 s of game time);
//   long tiles: a held tile's bonus grows by 1/10 gold each 0.02 s physics step, 5 a second,
//               for each of the 4 columns.
// Adding up, a run of g seconds pays at most 16 * 6 * (2 g + g^2 / 100) + 20 g gold.
#include <cstdint>

namespace tf::server {

inline constexpr std::int64_t kGoldPaceSlack = 100;  // the bound's own rounding, and a margin on it

// The most gold one run of `seconds` of play can pay (a negative time pays nothing).
std::int64_t mostGoldPaidIn(double seconds);

// The highest value a gold statistic may rise to `secondsSinceLastValue` after the service took
// `lastValue` from the same player.
std::int64_t highestGoldAllowed(std::int64_t lastValue, double secondsSinceLastValue);

}  // namespace tf::server
