#pragma once
// The chart of a song: one tile for each onset of its tune that a hand can play, in the column
// the tune's contour gives it. The same melody always gives the same chart, since runs are
// compared by it.
#include <vector>

#include "songmode/chart_melody.h"

namespace tf::songmode {

inline constexpr int kChartColumns = 4;

enum class Difficulty { Easy, Normal, Hard };

struct ChartRules {
    double tapsPerSecond;  // the most onsets a second a hand is asked to play
    int chordColumns;      // a chord asks for this many columns at most
};
ChartRules rulesFor(Difficulty d);

// Onsets closer than this are played as one chord.
inline constexpr double kChordSeconds = 0.03;
// A column's next tile comes at least this long after the last one there has gone (a long tile
// goes when its hold ends), so tiles never overlap in a column nor come under a held one.
inline constexpr double kSameColumnGapSeconds = 0.3;
// Tiles closer than this are fast: a third fast one in a row is never in the same column.
inline constexpr double kFastGapSeconds = 0.4;

struct ChartTile {
    double seconds = 0;      // when its note sounds: the tile's bottom edge is at the hit line
    double holdSeconds = 0;  // 0 for a short tile; a long tile is held this long
    int column = 0;
    int key = 60;
    int velocity = 80;
    bool isLong() const { return holdSeconds > 0; }
    double endSeconds() const { return seconds + holdSeconds; }
};

struct Chart {
    std::vector<ChartTile> tiles;  // by time, then column
    int program = 0;               // the tune's instrument, for the notes a hit sounds
    int bank = 0;
    double lengthSeconds = 0;  // the song's length
};

Chart makeChart(const Melody& melody, Difficulty difficulty);

// The difficulty of a song by its tile speed: the slower songs are the easier ones.
Difficulty difficultyForSpeed(float rpm);

}  // namespace tf::songmode
