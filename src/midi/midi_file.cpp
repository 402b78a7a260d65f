#include "midi/midi_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <queue>
#include <string_view>
#include <utility>

#include "midi/text_clean.h"

namespace tf::midi {
namespace {

std::uint32_t be32(const std::string& b, std::size_t at) {
    // Each char goes through an unsigned byte first, since a signed one of 0x80 or more would
    // spread ones over the higher bytes. The caller makes sure that four bytes are there.
    return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint32_t(std::uint8_t(b[at + 3]));
}
int be16(const std::string& b, std::size_t at) { return std::uint8_t(b[at]) << 8 | std::uint8_t(b[at + 1]); }

// Sizes as a player thinks of them: KiB for small files, MiB (to a tenth) for song-sized ones.
std::string sizeText(std::size_t bytes) {
    if (bytes < (1u << 20)) return std::to_string((bytes + 1023) / 1024) + " KiB";
    const double mib = std::ceil(double(bytes) / double(1u << 20) * 10) / 10;
    char text[32];
    std::snprintf(text, sizeof text, mib == std::floor(mib) ? "%.0f MiB" : "%.1f MiB", mib);
    return text;
}

std::string tooLarge(std::size_t bytes) {
    return "the file is " + sizeText(bytes) + "; a song may be at most " + sizeText(kMaxFileBytes);
}

MidiError damaged() { return MidiError("its MIDI events are damaged"); }

// One track's events in the file's order. Every length is checked against the bytes the track
// has left before anything is read past it; nothing is kept but the event in hand.
class TrackReader {
public:
    TrackReader(const std::string& bytes, std::size_t at, std::size_t end, int number)
        : number(number), b_(bytes), at_(at), end_(end) {}

    // Steps to the next event; false after the end-of-track event or the track's last byte.
    bool next() {
        if (ended_ || at_ >= end_) return false;
        std::uint32_t delta = 0;
        if (!readVarLen(delta) || at_ >= end_) throw damaged();
        pulse += delta;
        const int first = std::uint8_t(b_[at_]);
        metaType = -1;
        if (first == 0xFF) {
            status = first;
            if (++at_ >= end_) throw damaged();
            metaType = std::uint8_t(b_[at_++]);
            take(varLength());
            if (metaType == 0x2F) ended_ = true;
        } else if (first == 0xF0 || first == 0xF7) {
            status = first;
            ++at_;
            take(varLength());
        } else if (first > 0xF0) {
            throw damaged();  // system messages belong on a wire, not in a file
        } else {
            if (first & 0x80) {
                running_ = first;
                ++at_;
            } else if (running_ == 0) {
                throw damaged();
            }
            status = running_;
            take((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2);
        }
        return true;
    }

    std::int64_t pulse = 0;  // from the start of the file
    int status = 0;          // running status filled in; 0xFF for a meta event
    int metaType = -1;
    std::string_view data;  // the bytes after the status (after the type and length for a meta event)
    int number;             // 1-based, as the file lists its tracks

private:
    // A variable-length number of at most four bytes; false when it runs off the end.
    bool readVarLen(std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (at_ >= end_) return false;
            const auto c = std::uint8_t(b_[at_++]);
            value = value << 7 | (c & 0x7F);
            if (!(c & 0x80)) return true;
        }
        return false;
    }
    std::uint32_t varLength() {
        std::uint32_t length = 0;
        if (!readVarLen(length)) throw damaged();
        return length;
    }
    void take(std::uint32_t length) {
        if (length > end_ - at_) throw MidiError("the file is cut short inside a track");
        data = std::string_view(b_).substr(at_, length);
        at_ += length;
    }

    const std::string& b_;
    std::size_t at_, end_;
    int running_ = 0;
    bool ended_ = false;
};

struct Layout {
    int ppqn = 0;
    std::vector<std::pair<std::size_t, std::size_t>> tracks;  // each track's events: first byte, end
    int events = 0;
};

// The chunk layout and every event checked, and counted, before anything is kept: a length that
// runs past the end, a header that lies about its tracks, a division to divide by zero or more
// events than the cap are refused here.
Layout checkLayout(const std::string& b) {
    if (b.empty()) throw MidiError("the file is empty");
    if (b.size() > kMaxFileBytes) throw MidiError(tooLarge(b.size()));
    if (b.size() < 14 || b.compare(0, 4, "MThd") != 0) throw MidiError("this is not a MIDI file");
    const std::uint32_t headerLength = be32(b, 4);
    if (headerLength < 6 || headerLength > b.size() - 8) throw MidiError("its MIDI header is damaged");
    const int format = be16(b, 8), tracks = be16(b, 10), division = be16(b, 12);
    if (format > 1)
        throw MidiError("it is a MIDI file of format " + std::to_string(format) +
                        "; only formats 0 and 1 play");
    if (tracks == 0) throw MidiError("it holds no tracks");
    if (tracks > kMaxTracks)
        throw MidiError("it declares " + std::to_string(tracks) + " tracks; at most " +
                        std::to_string(kMaxTracks));
    if (division & 0x8000) throw MidiError("it counts time in SMPTE frames, which the game does not read");
    if (division == 0) throw MidiError("its MIDI header gives no beat length");

    Layout layout;
    layout.ppqn = division;
    std::size_t at = 8 + headerLength;
    while (at < b.size()) {
        if (b.size() - at < 8) throw MidiError("the file is cut short inside a chunk header");
        const std::uint32_t length = be32(b, at + 4);
        if (length > b.size() - at - 8)
            throw MidiError("the file is cut short: a chunk says " + std::to_string(length) + " bytes but " +
                            std::to_string(b.size() - at - 8) + " remain");
        // Chunks of other kinds are skipped, as are tracks beyond those the header declares.
        if (b.compare(at, 4, "MTrk") == 0 && int(layout.tracks.size()) < tracks) {
            const int number = int(layout.tracks.size()) + 1;
            if (length == 0) throw MidiError("track " + std::to_string(number) + " is empty");
            TrackReader events(b, at + 8, at + 8 + length, number);
            while (events.next())
                if (++layout.events > kMaxEvents)
                    throw MidiError("it holds more than " + std::to_string(kMaxEvents) +
                                    " events, the most a song may have");
            layout.tracks.emplace_back(at + 8, at + 8 + length);
        }
        at += 8 + length;
    }
    if (int(layout.tracks.size()) < tracks)
        throw MidiError("it declares " + std::to_string(tracks) + " tracks but holds " +
                        std::to_string(layout.tracks.size()));
    return layout;
}

// Where the file's time stands at a pulse: the last tempo change before it and the tempo since.
struct TempoClock {
    int ppqn;
    std::int64_t since = 0;
    double secondsThen = 0;
    double microsPerBeat = 60e6 / kDefaultBpm;

    double seconds(std::int64_t pulse) const {
        return secondsThen + double(pulse - since) * microsPerBeat / (1e6 * ppqn);
    }
    std::int64_t pulseAt(double s) const {
        return since + std::int64_t(std::floor((s - secondsThen) * 1e6 * ppqn / microsPerBeat));
    }
    void change(std::int64_t pulse, double micros) {
        secondsThen = seconds(pulse);
        since = pulse;
        microsPerBeat = micros;
    }
};

// Notes of one channel and key that sound, oldest first: a note-off ends the oldest.
struct Sounding {
    std::vector<std::uint32_t> notes;
    std::size_t oldest = 0;
};

}  // namespace

std::string readFileBounded(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) throw MidiError("there is no such file");
    if (!std::filesystem::is_regular_file(file, ec)) throw MidiError("it is not a file");
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) throw MidiError("it cannot be read: " + ec.message());
    if (size == 0) throw MidiError("the file is empty");
    if (size > kMaxFileBytes) throw MidiError(tooLarge(std::size_t(size)));
    std::ifstream in(file, std::ios::binary);
    std::string bytes(std::size_t(size), '\0');
    if (!in || !in.read(bytes.data(), std::streamsize(size))) throw MidiError("it cannot be read");
    return bytes;
}

MidiSummary readMidi(const std::string& bytes) {
    const Layout layout = checkLayout(bytes);
    MidiSummary out;
    out.ppqn = layout.ppqn;
    out.events = layout.events;

    // The tracks merged in time order, a track listed earlier first at the same pulse, so that
    // tempo changes apply to every track and notes pair up across tracks as they sound.
    std::vector<TrackReader> tracks;
    tracks.reserve(layout.tracks.size());
    for (const auto& [first, end] : layout.tracks)
        tracks.emplace_back(bytes, first, end, int(tracks.size()) + 1);
    auto later = [&tracks](int a, int b) {
        return tracks[std::size_t(a)].pulse != tracks[std::size_t(b)].pulse
                   ? tracks[std::size_t(a)].pulse > tracks[std::size_t(b)].pulse
                   : a > b;
    };
    std::priority_queue<int, std::vector<int>, decltype(later)> due(later);
    for (std::size_t t = 0; t < tracks.size(); ++t)
        if (tracks[t].next()) due.push(int(t));

    TempoClock clock{layout.ppqn};
    std::vector<Sounding> sounding(16 * 128);
    std::int64_t lastPulse = 0, cutPulse = 0;
    double lastSeconds = 0;
    while (!due.empty()) {
        TrackReader& e = tracks[std::size_t(due.top())];
        due.pop();
        const double seconds = clock.seconds(e.pulse);
        if (!out.cut && seconds > kMaxSeconds) {
            out.cut = true;
            cutPulse = clock.pulseAt(kMaxSeconds);
        }
        lastPulse = e.pulse;
        lastSeconds = seconds;

        if (e.metaType == 0x51) {
            if (e.data.size() < 3) throw damaged();
            const int micros =
                std::uint8_t(e.data[0]) << 16 | std::uint8_t(e.data[1]) << 8 | std::uint8_t(e.data[2]);
            const double bpm = 60e6 / std::max(1, micros);
            if (bpm < kMinBpm || bpm > kMaxBpm) {
                char what[96];
                std::snprintf(what, sizeof what, "it has an impossible tempo (%.0f beats a minute)", bpm);
                throw MidiError(what);
            }
            if (e.pulse == 0) out.firstBpm = bpm;
            clock.change(e.pulse, double(micros));
        } else if (e.metaType == 0x03) {
            const std::string_view raw = e.data.substr(0, e.data.find('\0'));
            const std::string name = cleanTitle(raw);
            if (out.trackName.empty()) out.trackName = name;
            if (int(out.trackNames.size()) <= e.number) out.trackNames.resize(std::size_t(e.number) + 1);
            if (out.trackNames[std::size_t(e.number)].empty()) out.trackNames[std::size_t(e.number)] = name;
        } else if ((e.status & 0xF0) == 0xC0) {
            int& program = out.programs[std::size_t(e.status & 0x0F)];
            if (program < 0) program = std::uint8_t(e.data[0]) & 0x7F;
        } else if ((e.status & 0xF0) == 0x80 || (e.status & 0xF0) == 0x90) {
            const int channel = e.status & 0x0F;
            const int key = std::uint8_t(e.data[0]) & 0x7F, velocity = std::uint8_t(e.data[1]) & 0x7F;
            Sounding& same = sounding[std::size_t(channel * 128 + key)];
            if ((e.status & 0xF0) == 0x90 && velocity > 0) {
                if (seconds < kMaxSeconds) {
                    same.notes.push_back(std::uint32_t(out.notes.size()));
                    out.notes.push_back(
                        {channel, e.number, key, velocity, int(e.pulse), int(e.pulse), seconds, seconds});
                }
            } else if (!out.cut && same.oldest < same.notes.size()) {
                MidiNote& n = out.notes[same.notes[same.oldest++]];
                n.endPulse = int(e.pulse);
                n.endSeconds = seconds;
                if (same.oldest == same.notes.size()) {
                    same.notes.clear();
                    same.oldest = 0;
                }
            }
        }
        if (e.next()) due.push(e.number - 1);
    }
    out.fileSeconds = lastSeconds;
    out.lengthSeconds = out.cut ? kMaxSeconds : lastSeconds;
    out.lengthPulses = int(out.cut ? cutPulse : lastPulse);
    // A note never let go (or still sounding where the song is cut) lasts to its end.
    for (const Sounding& same : sounding)
        for (std::size_t i = same.oldest; i < same.notes.size(); ++i) {
            MidiNote& n = out.notes[same.notes[i]];
            n.endPulse = std::max(n.startPulse, out.lengthPulses);
            n.endSeconds = std::max(n.startSeconds, out.lengthSeconds);
        }
    if (out.notes.empty()) throw MidiError("it has no notes to play");
    return out;
}

}  // namespace tf::midi
