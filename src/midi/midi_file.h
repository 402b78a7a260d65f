#pragma once
// Standard MIDI Files from outside the game, read in one streaming pass over the bytes. Every file
// is untrusted: each length is checked against the bytes left, the caps below bound what reaches
// memory and FluidSynth (size, tracks, events, tempo), and every refusal says what is wrong in
// words a player can act on. Real songs are several MiB with millions of events, so the caps sit
// far above them while a hostile file still cannot take the memory or the time it likes.
#include <array>
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace tf::midi {

// The problem alone ("the file is empty"); callers put the file's name in front.
struct MidiError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kMaxFileBytes = 16u << 20;
inline constexpr int kMaxTracks = 64;
// Only the notes are kept (40 bytes each), so even a file of nothing but notes stays in the
// low hundreds of MB.
inline constexpr int kMaxEvents = 5000000;
// The longest part of a song that is played; a longer file is cut there, not refused.
inline constexpr double kMaxSeconds = 600;
inline constexpr double kMinBpm = 10, kMaxBpm = 1000;
inline constexpr double kDefaultBpm = 120;  // what a file without a tempo plays at

struct MidiNote {
    int channel = 0;  // 0-15; 9 is the drum channel
    int track = 1;    // 1-based, as the file lists its tracks
    int key = 60;
    int velocity = 0;
    int startPulse = 0, endPulse = 0;
    double startSeconds = 0, endSeconds = 0;
};

struct MidiSummary {
    std::string trackName;  // the first non-empty track name, as UTF-8; may be empty
    // Each track's own name by track number (index 0 unused), as UTF-8; may be empty.
    std::vector<std::string> trackNames;
    // The first program each channel was given (General MIDI), or -1 for none.
    std::array<int, 16> programs{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int ppqn = 480;  // pulses per beat
    double firstBpm = kDefaultBpm;
    double lengthSeconds = 0;  // of the part that plays: at most kMaxSeconds
    int lengthPulses = 0;
    double fileSeconds = 0;       // the whole file's, longer than lengthSeconds when it was cut
    bool cut = false;             // the notes after kMaxSeconds were left out
    int events = 0;               // in the whole file, meta events included
    std::vector<MidiNote> notes;  // in order of start, all before kMaxSeconds
};

// Reads at most kMaxFileBytes of `file`; throws MidiError for an unreadable, empty or larger file.
std::string readFileBounded(const std::filesystem::path& file);

// Checks the bytes of a whole file and reads its notes; throws MidiError.
MidiSummary readMidi(const std::string& bytes);

}  // namespace tf::midi
