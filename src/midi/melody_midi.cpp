/*
 * Turns a parsed song into a melody list, and writes a melody list as a one-track MIDI file
 * through libsmf. Reading sorts the notes by start, keeps one per chord, skips lower notes under a
 * held one and fills long silences with rests. Writing leaves half a beat before each note, a gap
 * too short for reading to take as a rest.
 */
#include "midi/melody_midi.h"

#include <smf.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "platform/store/atomic_file.h"

namespace tf::midi {
namespace {

constexpr int kDrumChannel = 9;

// C, D, E, F, G, A, B stay; C#, D#, F#, G#, A# go down a semitone. Semitone number = pitch class + 1.
int foldedValue(int key) {
    // Key 61 (C#) has pitch class 1, which maps to 0 and gives 1, Do; the octave is lost.
    static constexpr int kDown[12] = {0, 0, 2, 2, 4, 5, 5, 7, 7, 9, 9, 11};
    return kDown[key % 12] + 1;
}

struct SmfDelete {
    void operator()(smf_t* s) const { smf_delete(s); }
};

void add(smf_track_t* track, int pulses, int a, int b, int c = -1) {
    smf_event_t* e = smf_event_new_from_bytes(a, b, c);
    if (!e) throw std::runtime_error("libsmf cannot make a MIDI event");
    smf_track_add_event_pulses(track, e, pulses);
}

}  // namespace

std::vector<int> melodyFromMidi(const MidiSummary& midi) {
    std::vector<const MidiNote*> notes;
    for (const auto& n : midi.notes)
        if (n.channel != kDrumChannel) notes.push_back(&n);
    // At one start the highest key comes first, so the rest of that chord meets the chord branch
    // below and changes nothing.
    std::stable_sort(notes.begin(), notes.end(), [](const MidiNote* a, const MidiNote* b) {
        return a->startPulse != b->startPulse ? a->startPulse < b->startPulse : a->key > b->key;
    });
    const int beat = std::max(1, midi.ppqn);
    std::vector<int> out;
    auto rests = [&](long long gap) {
        if (gap <= beat) return;
        // With 480 pulses a beat, a gap of 720 gives 719 / 480 = 1 rest, and one of 960 still
        // gives 1.
        const long long n = std::min<long long>((gap - 1) / beat, kMaxRestsInARow);
        for (long long i = 0; i < n && int(out.size()) < kMaxMelodyNotes; ++i) out.push_back(0);
    };
    long long end = 0;  // where the melody last fell silent
    int lastKey = -1, lastStart = -1, lastEnd = 0;
    for (const MidiNote* n : notes) {
        if (int(out.size()) >= kMaxMelodyNotes) break;
        // Notes struck together, or spread a little as some tools write chords, are one chord:
        // its top note is the melody's.
        if (lastStart >= 0 && n->startPulse - lastStart <= beat / 16) {
            // lastStart stays at the chord's first note, so a run of close notes cannot stretch
            // the window.
            if (n->key > lastKey) {
                out.back() = foldedValue(n->key);
                lastKey = n->key;
                lastEnd = n->endPulse;
                end = std::max<long long>(end, n->endPulse);
            }
            continue;
        }
        // A lower note under a melody note still held is accompaniment.
        if (n->key < lastKey && n->startPulse < lastEnd) continue;
        rests(n->startPulse - end);
        // The rests may just have filled the list.
        if (int(out.size()) >= kMaxMelodyNotes) break;
        out.push_back(foldedValue(n->key));
        lastKey = n->key;
        lastStart = n->startPulse;
        lastEnd = n->endPulse;
        end = std::max<long long>(end, n->endPulse);
    }
    // Checked before the closing rests, which would otherwise turn a drums-only song into a melody
    // of silence.
    if (out.empty()) throw MidiError("it has no melody notes (only drums)");
    rests(midi.lengthPulses - end);
    if (int(out.size()) > kMaxMelodyNotes) out.resize(kMaxMelodyNotes);
    return out;
}

void saveMelodyMidi(const std::filesystem::path& file, const std::vector<int>& melody, int program) {
    for (int v : melody)
        if (v != 0 && (v + kMelodyBaseKey < 0 || v + kMelodyBaseKey > 127))
            throw MidiError("the melody holds the value " + std::to_string(v) + ", which is no MIDI note");
    std::unique_ptr<smf_t, SmfDelete> smf(smf_new());
    if (!smf || smf_set_ppqn(smf.get(), kExportPpqn) != 0)
        throw std::runtime_error("libsmf cannot start a file");
    smf_track_t* track = smf_track_new();
    if (!track) throw std::runtime_error("libsmf cannot start a track");
    // From here the smf owns the track, and deleting it frees the track and its events.
    smf_add_track(smf.get(), track);

    if (smf_event_t* name = smf_event_new_textual(0x03, "Tilefall melody"))
        smf_track_add_event_pulses(track, name, 0);
    // At 120 beats a minute this is 500000 microseconds a beat, stored high byte first as 07 A1
    // 20.
    const int tempo = 60000000 / kExportBpm;
    unsigned char tempoBytes[6] = {
        0xFF, 0x51, 0x03, std::uint8_t(tempo >> 16), std::uint8_t(tempo >> 8), std::uint8_t(tempo)};
    smf_event_t* t = smf_event_new_from_pointer(tempoBytes, 6);
    if (!t) throw std::runtime_error("libsmf cannot make a MIDI event");
    smf_track_add_event_pulses(track, t, 0);
    add(track, 0, 0xC0, std::clamp(program, 0, 127));

    const int half = kExportPpqn / 2;
    for (std::size_t i = 0; i < melody.size(); ++i) {
        if (melody[i] == 0) continue;
        const int key = kMelodyBaseKey + melody[i];
        const int slot = int(i) * kExportPpqn;
        add(track, slot + half, 0x90, key, 100);
        add(track, slot + kExportPpqn, 0x80, key, 0);
    }
    // The extra half beat keeps a closing rest countable: one rest after the last note leaves 720
    // pulses, while ending on the beat would leave 480, which reads back as none.
    if (smf_track_add_eot_pulses(track, int(melody.size()) * kExportPpqn + half) != 0)
        throw std::runtime_error("libsmf cannot end the track");

    const std::string problem = replaceFileAtomically(
        file, [&](const std::filesystem::path& tmp) { return smf_save(smf.get(), tmp.c_str()) == 0; });
    if (!problem.empty()) throw std::runtime_error(problem);
}

}  // namespace tf::midi
