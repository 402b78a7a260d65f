#pragma once
// Standard MIDI Files from outside the game: checked, then read with libsmf. Every file is
// untrusted: the checks below bound what reaches libsmf and FluidSynth (size, tracks, events,
// tempo, length), and every refusal says what is wrong in words a player can act on.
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

inline constexpr std::size_t kMaxFileBytes = 512 * 1024;
inline constexpr int kMaxTracks = 64;
// libsmf keeps every event and slows down with many: 50,000 load in about half a second.
inline constexpr int kMaxEvents = 50000;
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
    int ppqn = 480;         // pulses per beat
    double firstBpm = kDefaultBpm;
    double lengthSeconds = 0;
    int lengthPulses = 0;
    int events = 0;
    std::vector<MidiNote> notes;  // in order of start
};

// Reads at most kMaxFileBytes of `file`; throws MidiError for an unreadable, empty or larger file.
std::string readFileBounded(const std::filesystem::path& file);

// Checks the bytes of a whole file and reads its notes; throws MidiError.
MidiSummary readMidi(const std::string& bytes);

}  // namespace tf::midi
