// `--bench chart`: how long making a SONG mode chart takes, for a three-minute band file (tune,
// chords, bass, drums, a tempo change) and for every built-in song, and whether the same file
// gives the same chart every time.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/bench/bench_support.h"
#include "content/tables.h"
#include "songmode/chart.h"
#include "songmode/song_chart.h"

namespace tf::app {

namespace {

// A Standard MIDI File written by hand, so the benchmark needs no other tool.
class SmfTrack {
public:
    // Pulses here count from the start of the track, and calls may come in any order. The running
    // number keeps events at the same pulse in the order they were added.
    void event(int pulse, std::initializer_list<std::uint8_t> bytes) {
        events_.push_back({pulse, order_++, bytes});
    }
    // Sorting has to come first: `note` queues a release ahead of its press, so the list is not in
    // time order, and a negative gap cast to unsigned would become a huge delay.
    std::string bytes() {
        std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
            return a.pulse != b.pulse ? a.pulse < b.pulse : a.order < b.order;
        });
        std::string body;
        int last = 0;
        for (const Event& e : events_) {
            lengthNumber(body, std::uint32_t(e.pulse - last));
            last = e.pulse;
            body.append(e.bytes.begin(), e.bytes.end());
        }
        // The end-of-track event, with a zero gap before it. The explicit length 4 matters because
        // the literal starts with a zero byte, where a plain C string would end.
        body += std::string("\x00\xFF\x2F\x00", 4);
        // The size is taken after the end-of-track bytes are added, since the track's length field
        // must cover them too.
        return "MTrk" + bigEndian(std::uint32_t(body.size()), 4) + body;
    }
    // Takes the highest byte first, whatever the machine's own byte order: 480 in a width of 2
    // gives 01 E0. Bits above the width are dropped.
    static std::string bigEndian(std::uint32_t v, int width) {
        std::string out;
        for (int i = width - 1; i >= 0; --i) out += char((v >> (8 * i)) & 0xFF);
        return out;
    }

private:
    struct Event {
        int pulse, order;
        std::vector<std::uint8_t> bytes;
    };
    // Splits the value into groups of seven bits, lowest first, then writes them back in reverse
    // with the top bit set on all but the last. 480 is 3 * 128 + 96, so it becomes 83 60. Zero
    // still yields one byte because the loop runs before it tests, and five groups are enough for
    // 32 bits.
    static void lengthNumber(std::string& out, std::uint32_t v) {
        std::uint8_t groups[5];
        int n = 0;
        do {
            groups[n++] = std::uint8_t(v & 0x7F);
            v >>= 7;
        } while (v);
        while (n--) out += char(groups[n] | (n ? 0x80 : 0));
    }
    std::vector<Event> events_;
    int order_ = 0;
};

void note(SmfTrack& t, int channel, int pulse, int length, int key) {
    t.event(pulse + length, {std::uint8_t(0x80 | channel), std::uint8_t(key), 0});
    t.event(pulse, {std::uint8_t(0x90 | channel), std::uint8_t(key), 90});
}

// Three minutes: 150 beats a minute for two, then 120; eighth notes in the tune with a chord
// every beat, a bass on the beats and drums on the eighths.
std::string threeMinuteBand() {
    constexpr int kPpqn = 480;
    SmfTrack tempo, tune, bass, drums;
    tempo.event(0, {0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80});       // 400,000 us a beat
    const int change = 300 * kPpqn;                             // two minutes at 150
    tempo.event(change, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});  // 500,000 us a beat
    const int beats = 300 + 120;                                // and one more at 120
    tune.event(0, {0xC0, 73});
    bass.event(0, {0xC1, 33});
    // Each step is an eighth, 240 pulses, so 840 steps fill the 420 beats. Even steps fall on the
    // beat.
    for (int e = 0; e < beats * 2; ++e) {
        const int at = e * kPpqn / 2;
        // Sounds for 200 of the 240 pulses, so it is released before the next eighth starts.
        note(tune, 0, at, kPpqn / 2 - 40, 72 + (e * 7) % 12);
        if (e % 2 == 0) note(tune, 0, at, kPpqn / 2 - 40, 64 + (e * 5) % 12);
        if (e % 2 == 0) note(bass, 1, at, kPpqn - 60, 36 + (e * 3) % 12);
        // Channel 9, counted from zero, is the General MIDI drum channel. Key 36 falls on every
        // second beat and 42 on the other eighths.
        note(drums, 9, at, 60, e % 4 == 0 ? 36 : 42);
    }
    // Header of six bytes: format 1, four tracks, 480 pulses a beat. The track count must match
    // the list in the loop below, where the tempo track goes first, as format 1 expects.
    std::string file = "MThd" + SmfTrack::bigEndian(6, 4) + SmfTrack::bigEndian(1, 2) +
                       SmfTrack::bigEndian(4, 2) + SmfTrack::bigEndian(kPpqn, 2);
    for (SmfTrack* t : {&tempo, &tune, &bass, &drums}) file += t->bytes();
    return file;
}

// Times are compared exactly, with no tolerance, because the same bytes should give the same
// doubles; even a rounding difference counts as a different chart.
bool sameChart(const songmode::Chart& a, const songmode::Chart& b) {
    if (a.tiles.size() != b.tiles.size()) return false;
    for (std::size_t i = 0; i < a.tiles.size(); ++i) {
        const auto &x = a.tiles[i], &y = b.tiles[i];
        if (x.seconds != y.seconds || x.holdSeconds != y.holdSeconds || x.column != y.column ||
            x.key != y.key)
            return false;
    }
    return true;
}

}  // namespace

int chartBench(const Options& o) {
    const int runs = std::max(1, o.runs);
    int failures = 0;
    const std::string band = threeMinuteBand();
    double worst = 0, total = 0, songSeconds = 0;
    long long tiles = 0;
    songmode::Chart first;
    for (int i = 0; i < runs; ++i) {
        const double t0 = now();
        songmode::Chart chart;
        try {
            chart = songmode::chartOfMidiBytes(band, songmode::Difficulty::Hard);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "chart: the band file was refused: %s\n", e.what());
            ++failures;
            continue;
        }
        // Read before the comparison below, so copying and checking charts stay out of the
        // measured time.
        const double took = now() - t0;
        worst = std::max(worst, took);
        total += took;
        // The first run supplies the reference chart and the reported length and tile count; later
        // runs are only compared with it.
        if (i == 0) {
            first = chart;
            songSeconds = chart.lengthSeconds;
            tiles = (long long)chart.tiles.size();
            if (chart.tiles.empty()) ++failures;
        } else if (!sameChart(first, chart)) {
            ++failures;
        }
    }
    double builtInWorst = 0;
    for (const auto& song : content::songs()) {
        for (auto d :
             {songmode::Difficulty::Easy, songmode::Difficulty::Normal, songmode::Difficulty::Hard}) {
            const double t0 = now();
            try {
                const songmode::Chart chart = songmode::chartOfNotesFile(song.file, d);
                if (chart.tiles.empty()) ++failures;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "chart: %s: %s\n", song.file.string().c_str(), e.what());
                ++failures;
            }
            // Reached after a refusal as well, so the time spent on a refused song also counts
            // towards the worst.
            builtInWorst = std::max(builtInWorst, now() - t0);
        }
    }
    BenchLine("chart")
        .add("song_seconds", songSeconds, 1)
        .add("tiles", tiles)
        .add("runs", (long long)runs)
        .add("mean_ms", 1e3 * total / runs, 2)
        .add("worst_ms", 1e3 * worst, 2)
        .add("builtin_worst_ms", 1e3 * builtInWorst, 2)
        .add("failures", (long long)failures)
        .print();
    // Any refused file, empty chart or differing run makes the exit status 1.
    return failures == 0 ? 0 : 1;
}

}  // namespace tf::app
