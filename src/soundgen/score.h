#pragma once
// A piece of music as the renderer sees it: parts (one General MIDI instrument each) and notes
// placed in beats. Parsed from the plain-text note format described in content/README.md.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tf::soundgen {

struct ScorePart {
    std::string name;
    int program = 0;    // General MIDI program 0..127
    int bank = 0;       // 0 for melodic instruments, 128 for drum kits
    int velocity = 80;  // default loudness of the part's notes, 1..127
    int reverb = 40;    // reverb send, MIDI controller 91, 0..127
    int chorus = 0;     // chorus send, MIDI controller 93, 0..127
    int pan = 64;       // 0 left .. 64 centre .. 127 right
};

struct ScoreNote {
    int part = 0;  // index into Score::parts
    int key = 60;  // MIDI key, 60 = C4
    int velocity = 80;
    double startBeat = 0;
    double lengthBeats = 1;
};

// The sustain pedal of a part going down or up (MIDI controller 64).
struct ScorePedal {
    int part = 0;
    double beat = 0;
    bool down = true;
};

struct Score {
    std::string title;
    double tempo = 120;      // beats per minute
    double beatsPerBar = 4;  // bar lines are checked against this
    bool loop = false;       // a song: whole bars, release tail wrapped into the start
    double maxSeconds = 0;   // 0 = no limit; otherwise the clip is faded out to end there
    std::vector<ScorePart> parts;
    std::vector<ScoreNote> notes;  // sorted by start
    std::vector<ScorePedal> pedals;
    double lengthBeats = 0;  // where the last part's last note or rest ends

    double secondsPerBeat() const { return 60.0 / tempo; }
    // Loops last a whole number of bars, so the last bar's rests count.
    double loopLengthBeats() const;
};

// Bad note data: what() reads "<source>:<line>: <problem>".
class ScoreError : public std::runtime_error {
public:
    ScoreError(const std::string& source, int line, const std::string& problem);
    int line() const { return line_; }

private:
    int line_;
};

// `source` names the text in error messages (usually the file name).
Score parseScore(std::string_view text, const std::string& source);

// "C4" -> 60, "F#3" -> 54, "Bb-1" -> 10. Returns -1 for anything that is not a note name in 0..127.
int parseNoteName(std::string_view name);

}  // namespace tf::soundgen
