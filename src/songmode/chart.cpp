#include "songmode/chart.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tf::songmode {

namespace {

// One onset of the tune: its notes sounding together, highest last.
struct Onset {
    double seconds = 0;
    double endSeconds = 0;  // of its highest note
    double lengthBeats = 0;
    std::vector<const MelodyNote*> notes;
    const MelodyNote& top() const { return *notes.back(); }
};

std::vector<Onset> onsetsOf(const Melody& melody) {
    std::vector<Onset> onsets;
    for (const MelodyNote& n : melody.notes) {
        if (onsets.empty() || n.startSeconds - onsets.back().seconds > kChordSeconds) {
            onsets.push_back({n.startSeconds, n.endSeconds, n.lengthBeats, {}});
        }
        onsets.back().notes.push_back(&n);
    }
    for (Onset& o : onsets) {
        std::stable_sort(o.notes.begin(), o.notes.end(),
                         [](const MelodyNote* a, const MelodyNote* b) { return a->key < b->key; });
        o.endSeconds = o.top().endSeconds;
        o.lengthBeats = o.top().lengthBeats;
    }
    return onsets;
}

// Keeps the onsets a hand can play at `tapsPerSecond`: each at least 1 / cap after the last kept.
std::vector<Onset> thinned(const std::vector<Onset>& onsets, double tapsPerSecond) {
    const double gap = 1.0 / tapsPerSecond - 1e-9;
    std::vector<Onset> kept;
    for (const Onset& o : onsets)
        if (kept.empty() || o.seconds - kept.back().seconds >= gap) kept.push_back(o);
    return kept;
}

struct ColumnState {
    double freeFrom = -1e9;  // when its last tile has gone
};

class Placer {
public:
    explicit Placer(Chart& chart) : chart_(chart) {}

    bool allowed(int c, double t) const {
        const ColumnState& s = columns_[std::size_t(c)];
        if (t < s.freeFrom + kSameColumnGapSeconds - 1e-9) return false;
        // The last two tiles of the whole chart in this column, and fast: not a third.
        const int n = int(chart_.tiles.size());
        if (n >= 2 && chart_.tiles[std::size_t(n - 1)].column == c &&
            chart_.tiles[std::size_t(n - 2)].column == c &&
            t - chart_.tiles[std::size_t(n - 1)].seconds < kFastGapSeconds &&
            chart_.tiles[std::size_t(n - 1)].seconds - chart_.tiles[std::size_t(n - 2)].seconds <
                kFastGapSeconds)
            return false;
        return true;
    }

    // The allowed column nearest to `desired`; on a tie the side the tune moves to.
    int nearest(int desired, int towards, double t, int except = -1) const {
        for (int d = 0; d < kChartColumns; ++d) {
            const int first = towards >= 0 ? desired + d : desired - d;
            const int second = towards >= 0 ? desired - d : desired + d;
            for (int c : {first, second})
                if (c >= 0 && c < kChartColumns && c != except && allowed(c, t)) return c;
        }
        return -1;
    }

    void place(const ChartTile& tile) {
        columns_[std::size_t(tile.column)].freeFrom = tile.endSeconds();
        chart_.tiles.push_back(tile);
    }

private:
    Chart& chart_;
    std::array<ColumnState, kChartColumns> columns_;
};

int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

ChartRules rulesFor(Difficulty d) {
    switch (d) {
        case Difficulty::Easy:
            return {2.5, 1};
        case Difficulty::Normal:
            return {4, 1};
        case Difficulty::Hard:
            break;
    }
    return {6, 2};
}

Difficulty difficultyForSpeed(float rpm) {
    if (rpm < 5.5f) return Difficulty::Easy;
    if (rpm < 7.0f) return Difficulty::Normal;
    return Difficulty::Hard;
}

Chart makeChart(const Melody& melody, Difficulty difficulty) {
    Chart chart;
    chart.program = melody.program;
    chart.bank = melody.bank;
    chart.lengthSeconds = melody.lengthSeconds;
    const ChartRules rules = rulesFor(difficulty);
    const std::vector<Onset> all = onsetsOf(melody);
    const std::vector<Onset> onsets = thinned(all, rules.tapsPerSecond);
    if (onsets.empty()) return chart;

    int lo = 127, hi = 0;
    for (const Onset& o : onsets) {
        lo = std::min(lo, o.top().key);
        hi = std::max(hi, o.top().key);
    }
    Placer placer(chart);
    int lastColumn = -1, lastKey = 0;
    std::size_t next = 0;  // index into `all` of the first onset after the current one
    for (const Onset& o : onsets) {
        while (next < all.size() && all[next].seconds <= o.seconds + kChordSeconds) ++next;
        const int key = o.top().key;
        int desired, towards;
        if (lastColumn < 0) {
            desired =
                hi == lo ? 1 : int(std::lround(double(key - lo) / double(hi - lo) * (kChartColumns - 1)));
            towards = 0;
        } else {
            const int step = key - lastKey;
            towards = sign(step);
            desired = std::clamp(lastColumn + towards * (std::abs(step) >= 5 ? 2 : 1), 0, kChartColumns - 1);
        }
        const int column = placer.nearest(desired, towards, o.seconds);
        if (column < 0) continue;  // every column is busy: the hand could not play it either

        ChartTile tile;
        tile.seconds = o.seconds;
        tile.column = column;
        tile.key = key;
        tile.velocity = o.top().velocity;
        // Held for the note's length, but never past the tune's next onset: the hand moves on.
        const double nextOnset = next < all.size() ? all[next].seconds : 1e18;
        const double sounding = o.endSeconds - o.seconds;
        const double held = std::min(o.endSeconds, nextOnset) - o.seconds;
        const double heldBeats = sounding > 0 ? o.lengthBeats * held / sounding : 0;
        if (heldBeats >= 1 - 1e-9) tile.holdSeconds = held;
        placer.place(tile);

        // A chord takes a second column beside the first, its lower notes to the left.
        if (rules.chordColumns >= 2 && o.notes.size() >= 2) {
            const int second = placer.nearest(column - 1, -1, o.seconds, column);
            if (second >= 0) {
                ChartTile low = tile;
                low.column = second;
                low.key = o.notes[o.notes.size() - 2]->key;
                low.velocity = o.notes[o.notes.size() - 2]->velocity;
                low.holdSeconds = 0;
                placer.place(low);
            }
        }
        lastColumn = column;
        lastKey = key;
    }
    std::stable_sort(chart.tiles.begin(), chart.tiles.end(), [](const ChartTile& a, const ChartTile& b) {
        return a.seconds != b.seconds ? a.seconds < b.seconds : a.column < b.column;
    });
    return chart;
}

}  // namespace tf::songmode
