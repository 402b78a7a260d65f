/*
 * Picks a song's title from its first track's name, or from the file name when that track name is
 * generic. A name is generic if nothing or just a listed word is left once case and trailing
 * numbering are stripped.
 */
#include "midi/song_title.h"

#include <array>

#include "midi/text_clean.h"

namespace tf::midi {
namespace {

// Words sequencers and notation programs put on tracks of every song, alone or with a number.
constexpr std::array<std::string_view, 40> kTrackWords{
    "track",      "trk",       "tr",      "melody",  "mel",       "bass",    "drums",     "drum",
    "percussion", "perc",      "piano",   "guitar",  "strings",   "lead",    "voice",     "vocal",
    "vocals",     "untitled",  "unnamed", "channel", "ch",        "part",    "staff",     "instrument",
    "midi",       "sequence",  "seq",     "tempo",   "conductor", "harmony", "chords",    "accompaniment",
    "right hand", "left hand", "rh",      "lh",      "solo",      "synth",   "new track", "instrumental"};

}  // namespace

bool isGenericTrackName(std::string_view name) {
    std::string folded;
    for (char c : name) folded += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    // A number, with what usually goes with it, says nothing: "Track 7", "Melody_1", "Bass #2".
    auto isTrailing = [](char c) {
        return (c >= '0' && c <= '9') || c == ' ' || c == '_' || c == '-' || c == '#' || c == '.' || c == ':';
    };
    while (!folded.empty() && isTrailing(folded.back())) folded.pop_back();
    while (!folded.empty() && folded.front() == ' ') folded.erase(folded.begin());
    // An empty name or a bare number such as "12" ends up here.
    if (folded.empty()) return true;
    // The whole remainder must match: "Piano 2" is generic, "Piano Man" is not.
    for (std::string_view word : kTrackWords)
        if (folded == word) return true;
    return false;
}

std::string songTitle(const MidiSummary& summary, std::string_view fileStem) {
    // Index 0 is unused, so the first track needs a size of at least 2; an unnamed track counts as
    // generic and falls through.
    if (summary.trackNames.size() > 1 && !isGenericTrackName(summary.trackNames[1]))
        return summary.trackNames[1];
    std::string title = cleanTitle(fileStem);
    return title.empty() ? "My song" : title;
}

}  // namespace tf::midi
