// `--bench midi-read`: how long reading a player's MIDI file takes, for song-sized files of one
// and four million events (eight tracks: notes, and the controller streams real files are full
// of), 17 and 69 minutes long, so that the reader also cuts each to what plays.
#include <algorithm>
#include <cstdint>
#include <string>

#include "app/bench/bench_support.h"
#include "midi/midi_file.h"

namespace tf::app {
namespace {

constexpr int kTracks = 8;

std::string bigEndian(std::uint32_t v, int width) {
    std::string out;
    for (int i = width - 1; i >= 0; --i) out += char((v >> (8 * i)) & 0xFF);
    return out;
}

// Every event three bytes under running status: a one-byte delta of eight pulses and its data.
std::string songOfEvents(int events) {
    std::string file = "MThd" + bigEndian(6, 4) + bigEndian(1, 2) + bigEndian(kTracks, 2) + bigEndian(480, 2);
    for (int t = 0; t < kTracks; ++t) {
        const bool notes = t % 2 == 0;
        std::string body;
        if (t == 0) body += std::string("\x00\xFF\x51\x03\x07\xA1\x20", 7);  // 120 beats a minute
        body += {'\0', char((notes ? 0x90 : 0xB0) | t), notes ? '\x30' : '\x07', '\x40'};
        for (int i = 1; i <= events / kTracks - (t == 0 ? 3 : 2); ++i) {
            body += '\x08';
            body += notes ? char(48 + (i / 2) % 24) : char(7);
            body += notes ? (i % 2 ? '\x00' : '\x50') : char(i % 128);
        }
        body += std::string("\x00\xFF\x2F\x00", 4);
        file += "MTrk" + bigEndian(std::uint32_t(body.size()), 4) + body;
    }
    return file;
}

}  // namespace

int midiReadBench(const Options& o) {
    const int runs = std::max(1, o.runs);
    int failures = 0;
    BenchLine line("midi-read");
    line.add("runs", (long long)runs);
    for (const int millions : {1, 4}) {
        const std::string file = songOfEvents(millions * 1000000);
        double best = 1e9, total = 0;
        int events = 0, notes = 0;
        for (int i = 0; i < runs; ++i) {
            const double start = now();
            try {
                const midi::MidiSummary song = midi::readMidi(file);
                events = song.events;
                notes = int(song.notes.size());
                if (!song.cut) ++failures;
            } catch (const std::exception& e) {
                std::printf("%dM events: refused: %s\n", millions, e.what());
                ++failures;
            }
            const double took = now() - start;
            best = std::min(best, took);
            total += took;
        }
        if (events != millions * 1000000) ++failures;
        std::printf("%dM events: %.1f MiB, %d events, %d notes kept: best %.3f s, mean %.3f s\n", millions,
                    double(file.size()) / (1 << 20), events, notes, best, total / runs);
        const std::string key = "events_" + std::to_string(millions) + "m";
        line.add(key + "_mib", double(file.size()) / (1 << 20), 1).add(key + "_s", best);
    }
    line.add("failures", (long long)failures).print();
    return failures == 0 ? 0 : 1;
}

}  // namespace tf::app
