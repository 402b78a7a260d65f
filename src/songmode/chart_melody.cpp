/*
 * Extracts the tune from either a built-in score or a MIDI summary into one common Melody. Scores
 * choose a part by name or bank and convert beats to seconds through the renderer's frames. MIDI
 * notes are first grouped into voices by track and channel, then a voice is chosen by track name
 * or, failing that, by mean key. Both paths finish in sortNotes, and with no suitable voice they
 * return only the song's length.
 */
#include "songmode/chart_melody.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "platform/audio/audio_clip.h"
#include "soundgen/render.h"

namespace tf::songmode {

namespace {

// Channels count from 0 here, so this is MIDI channel 10.
constexpr int kDrumChannel = 9;
// A voice that plays less than this share of the busiest voice's notes is an ornament or a
// count-in, not the tune.
constexpr double kLeastShareOfBusiest = 0.25;

void sortNotes(std::vector<MelodyNote>& notes) {
    std::stable_sort(notes.begin(), notes.end(), [](const MelodyNote& a, const MelodyNote& b) {
        return a.startSeconds != b.startSeconds ? a.startSeconds < b.startSeconds : a.key < b.key;
    });
}

std::string lower(std::string s) {
    // The cast matters: tolower is undefined for negative char values other than EOF.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool namesTheTune(const std::string& trackName) {
    const std::string n = lower(trackName);
    for (const char* word :
         {"melody", "melodie", "lead", "vocal", "voice", "tune", "soprano", "solo", "theme"})
        if (n.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace

int melodyPart(const soundgen::Score& score) {
    // Names are the outer loop, so a "melody" part wins even when an "rh" part comes before it.
    for (const char* name : {"melody", "rh"})
        for (std::size_t i = 0; i < score.parts.size(); ++i)
            if (score.parts[i].name == name) return int(i);
    for (std::size_t i = 0; i < score.parts.size(); ++i)
        if (score.parts[i].bank == 0) return int(i);
    return -1;
}

Melody melodyOfScore(const soundgen::Score& score) {
    Melody m;
    m.lengthSeconds = double(soundgen::frameAtBeat(score, score.lengthBeats)) / kAudioRate;
    const int part = melodyPart(score);
    if (part < 0) return m;
    m.program = score.parts[std::size_t(part)].program;
    m.bank = score.parts[std::size_t(part)].bank;
    for (const soundgen::ScoreNote& n : score.notes) {
        if (n.part != part) continue;
        MelodyNote note;
        note.startSeconds = double(soundgen::frameAtBeat(score, n.startBeat)) / kAudioRate;
        // The end is converted from its own beat, so a tempo change within the note is counted.
        note.endSeconds = double(soundgen::frameAtBeat(score, n.startBeat + n.lengthBeats)) / kAudioRate;
        note.lengthBeats = n.lengthBeats;
        note.key = n.key;
        note.velocity = n.velocity;
        m.notes.push_back(note);
    }
    sortNotes(m.notes);
    return m;
}

Melody melodyOfMidi(const midi::MidiSummary& midi) {
    Melody m;
    m.lengthSeconds = midi.lengthSeconds;
    // Voices by (track, channel), in the order the file gives them.
    std::map<std::pair<int, int>, std::vector<const midi::MidiNote*>> voices;
    for (const midi::MidiNote& n : midi.notes)
        if (n.channel != kDrumChannel) voices[{n.track, n.channel}].push_back(&n);
    if (voices.empty()) return m;

    const std::vector<const midi::MidiNote*>* chosen = nullptr;
    int chosenChannel = 0;
    // The first voice with a matching track name wins, however few notes it has.
    for (const auto& [id, notes] : voices) {
        const auto track = std::size_t(id.first);
        if (track < midi.trackNames.size() && namesTheTune(midi.trackNames[track])) {
            chosen = &notes;
            chosenChannel = id.second;
            break;
        }
    }
    if (!chosen) {
        std::size_t busiest = 0;
        for (const auto& [id, notes] : voices) busiest = std::max(busiest, notes.size());
        double highest = -1;
        for (const auto& [id, notes] : voices) {
            // If the busiest voice has 200 notes, one with 49 is skipped and one with 50 stays.
            // The busiest itself passes, so a voice is always chosen.
            if (double(notes.size()) < kLeastShareOfBusiest * double(busiest)) continue;
            double sum = 0;
            for (const midi::MidiNote* n : notes) sum += n->key;
            const double mean = sum / double(notes.size());
            // A strict comparison keeps the earlier voice when means are equal.
            if (mean > highest) {
                highest = mean;
                chosen = &notes;
                chosenChannel = id.second;
            }
        }
    }
    // A negative program becomes 0.
    m.program = std::max(0, midi.programs[std::size_t(chosenChannel)]);
    const double ppqn = std::max(1, midi.ppqn);
    for (const midi::MidiNote* n : *chosen) {
        MelodyNote note;
        note.startSeconds = n->startSeconds;
        note.endSeconds = std::max(n->startSeconds, n->endSeconds);
        // At 480 pulses per quarter note, a note of 720 pulses lasts 1.5 beats; one ending before
        // its start gets 0.
        note.lengthBeats = double(std::max(0, n->endPulse - n->startPulse)) / ppqn;
        note.key = n->key;
        note.velocity = n->velocity;
        m.notes.push_back(note);
    }
    sortNotes(m.notes);
    return m;
}

}  // namespace tf::songmode
