#include "midi/midi_file.h"

#include <glib.h>
#include <smf.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

#include "midi/text_clean.h"
#include "platform/core/log.h"

namespace tf::midi {
namespace {

std::uint32_t be32(const std::string& b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint32_t(std::uint8_t(b[at + 3]));
}
int be16(const std::string& b, std::size_t at) { return std::uint8_t(b[at]) << 8 | std::uint8_t(b[at + 1]); }

std::string kib(std::size_t bytes) { return std::to_string((bytes + 1023) / 1024) + " KiB"; }

// Reads a variable-length number of at most four bytes; false when it runs off the end.
bool readVarLen(const std::string& b, std::size_t& at, std::size_t end, std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (at >= end) return false;
        const auto c = std::uint8_t(b[at++]);
        value = value << 7 | (c & 0x7F);
        if (!(c & 0x80)) return true;
    }
    return false;
}

// Counts the events of one track without keeping any: libsmf holds every event in memory and
// takes its time over many, so a file with too many is refused before it gets there.
int countEvents(const std::string& b, std::size_t at, std::size_t end, int budget) {
    int count = 0, running = 0;
    const MidiError damaged("its MIDI events are damaged");
    while (at < end) {
        std::uint32_t skip = 0;
        if (!readVarLen(b, at, end, skip) || at >= end) throw damaged;  // the delta time
        const int status = std::uint8_t(b[at]);
        if (status == 0xFF) {
            at += 2;
            if (at > end || !readVarLen(b, at, end, skip)) throw damaged;
        } else if (status == 0xF0 || status == 0xF7) {
            ++at;
            if (!readVarLen(b, at, end, skip)) throw damaged;
        } else if (status > 0xF0) {
            throw damaged;  // system messages belong on a wire, not in a file
        } else {
            if (status & 0x80) {
                running = status;
                ++at;
            } else if (running == 0) {
                throw damaged;
            }
            skip = (running & 0xF0) == 0xC0 || (running & 0xF0) == 0xD0 ? 1 : 2;
        }
        if (skip > end - at) throw MidiError("the file is cut short inside a track");
        at += skip;
        if (++count > budget)
            throw MidiError("it holds more than " + std::to_string(kMaxEvents) +
                            " events, the most a song may have");
    }
    return count;
}

// The chunk layout alone, before libsmf sees a byte: a length that runs past the end of the
// file, a header that lies about its tracks or a division libsmf would divide by are refused here.
int checkChunks(const std::string& b) {
    if (b.empty()) throw MidiError("the file is empty");
    if (b.size() > kMaxFileBytes)
        throw MidiError("the file is " + kib(b.size()) + "; a song may be at most " + kib(kMaxFileBytes));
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

    int found = 0, events = 0;
    std::size_t at = 8 + headerLength;
    while (at < b.size()) {
        if (b.size() - at < 8) throw MidiError("the file is cut short inside a chunk header");
        const std::uint32_t length = be32(b, at + 4);
        if (length > b.size() - at - 8)
            throw MidiError("the file is cut short: a chunk says " + std::to_string(length) + " bytes but " +
                            std::to_string(b.size() - at - 8) + " remain");
        if (b.compare(at, 4, "MTrk") == 0) {
            ++found;
            if (length == 0) throw MidiError("track " + std::to_string(found) + " is empty");
            events += countEvents(b, at + 8, at + 8 + length, kMaxEvents - events);
        }
        at += 8 + length;
    }
    if (found < tracks)
        throw MidiError("it declares " + std::to_string(tracks) + " tracks but holds " +
                        std::to_string(found));
    return division;
}

// libsmf says through glib's log when it had to give up on part of a file (and then carries on
// with what it could read); such a file is refused rather than played half.
bool smfGaveUp = false;

void quietGlib(const gchar*, GLogLevelFlags level, const gchar* message, gpointer) {
    if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR)) smfGaveUp = true;
    Log::debug(std::string("libsmf: ") + message);
}

struct SmfDelete {
    void operator()(smf_t* s) const { smf_delete(s); }
};

}  // namespace

std::string readFileBounded(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) throw MidiError("there is no such file");
    if (!std::filesystem::is_regular_file(file, ec)) throw MidiError("it is not a file");
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) throw MidiError("it cannot be read: " + ec.message());
    if (size == 0) throw MidiError("the file is empty");
    if (size > kMaxFileBytes)
        throw MidiError("the file is " + kib(std::size_t(size)) + "; a song may be at most " +
                        kib(kMaxFileBytes));
    std::ifstream in(file, std::ios::binary);
    std::string bytes(std::size_t(size), '\0');
    if (!in || !in.read(bytes.data(), std::streamsize(size))) throw MidiError("it cannot be read");
    return bytes;
}

MidiSummary readMidi(const std::string& bytes) {
    checkChunks(bytes);
    // libsmf reports what it dislikes through glib's log; that goes to the game's log instead.
    static std::once_flag once;
    std::call_once(once, [] {
        g_log_set_handler("libsmf",
                          GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_MESSAGE |
                                         G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG),
                          quietGlib, nullptr);
    });
    smfGaveUp = false;
    std::unique_ptr<smf_t, SmfDelete> smf(smf_load_from_memory(bytes.data(), int(bytes.size())));
    if (!smf || smfGaveUp) throw MidiError("its MIDI events are damaged");

    MidiSummary out;
    out.ppqn = smf->ppqn;
    for (int t = 1; t <= smf->number_of_tracks; ++t) {
        smf_track_t* track = smf_get_track_by_number(smf.get(), t);
        if (track) out.events += track->number_of_events;
    }
    if (out.events > kMaxEvents)
        throw MidiError("it holds " + std::to_string(out.events) + " events; at most " +
                        std::to_string(kMaxEvents));
    for (int i = 0;; ++i) {
        smf_tempo_t* tempo = smf_get_tempo_by_number(smf.get(), i);
        if (!tempo) break;
        const double bpm = 60e6 / std::max(1, tempo->microseconds_per_quarter_note);
        if (bpm < kMinBpm || bpm > kMaxBpm) {
            char what[96];
            std::snprintf(what, sizeof what, "it has an impossible tempo (%.0f beats a minute)", bpm);
            throw MidiError(what);
        }
        if (i == 0 || (tempo->time_pulses == 0)) out.firstBpm = bpm;
    }
    out.lengthSeconds = smf_get_length_seconds(smf.get());
    out.lengthPulses = smf_get_length_pulses(smf.get());
    if (!(out.lengthSeconds <= kMaxSeconds)) {
        char what[96];
        std::snprintf(what, sizeof what, "it lasts %.0f minutes; a song may last at most %.0f",
                      out.lengthSeconds / 60, kMaxSeconds / 60);
        throw MidiError(what);
    }

    std::map<int, std::vector<std::size_t>> open;  // channel * 128 + key -> sounding notes, oldest first
    smf_rewind(smf.get());
    while (smf_event_t* e = smf_get_next_event(smf.get())) {
        const int trackNumber = e->track ? e->track->track_number : e->track_number;
        if (smf_event_is_metadata(e)) {
            if (e->midi_buffer_length >= 2 && e->midi_buffer[1] == 0x03) {
                if (char* text = smf_event_extract_text(e)) {
                    const std::string name = cleanTitle(text);
                    std::free(text);
                    if (out.trackName.empty()) out.trackName = name;
                    if (trackNumber > 0 && trackNumber <= kMaxTracks) {
                        if (int(out.trackNames.size()) <= trackNumber) out.trackNames.resize(std::size_t(trackNumber) + 1);
                        if (out.trackNames[std::size_t(trackNumber)].empty())
                            out.trackNames[std::size_t(trackNumber)] = name;
                    }
                }
            }
            continue;
        }
        if (e->midi_buffer_length == 2 && (e->midi_buffer[0] & 0xF0) == 0xC0) {
            int& program = out.programs[std::size_t(e->midi_buffer[0] & 0x0F)];
            if (program < 0) program = e->midi_buffer[1] & 0x7F;
            continue;
        }
        if (e->midi_buffer_length < 3) continue;
        const int status = e->midi_buffer[0] & 0xF0, channel = e->midi_buffer[0] & 0x0F;
        const int key = e->midi_buffer[1] & 0x7F, velocity = e->midi_buffer[2] & 0x7F;
        const int id = channel * 128 + key;
        if (status == 0x90 && velocity > 0) {
            open[id].push_back(out.notes.size());
            out.notes.push_back({channel, trackNumber, key, velocity, e->time_pulses, e->time_pulses,
                                 e->time_seconds, e->time_seconds});
        } else if (status == 0x80 || status == 0x90) {
            auto& sounding = open[id];
            if (sounding.empty()) continue;
            MidiNote& n = out.notes[sounding.front()];
            n.endPulse = e->time_pulses;
            n.endSeconds = e->time_seconds;
            sounding.erase(sounding.begin());
        }
    }
    // A note never let go lasts to the end of the file.
    for (auto& [id, sounding] : open)
        for (std::size_t i : sounding) {
            out.notes[i].endPulse = std::max(out.notes[i].startPulse, out.lengthPulses);
            out.notes[i].endSeconds = std::max(out.notes[i].startSeconds, out.lengthSeconds);
        }
    if (out.notes.empty()) throw MidiError("it has no notes to play");
    return out;
}

}  // namespace tf::midi
