/*
 * Makes a chart from either kind of song source: the notes or MIDI data are parsed, reduced to a
 * melody and given to makeChart with the difficulty. Errors from reading and parsing pass to the
 * caller.
 */
#include "songmode/song_chart.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "midi/midi_file.h"
#include "soundgen/score.h"

namespace tf::songmode {

Chart chartOfNotesFile(const std::filesystem::path& notesFile, Difficulty difficulty) {
    // Binary, so the parser gets the file's bytes without newline translation.
    std::ifstream in(notesFile, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + notesFile.string());
    std::ostringstream text;
    text << in.rdbuf();
    return makeChart(melodyOfScore(soundgen::parseScore(text.str(), notesFile.filename().string())),
                     difficulty);
}

Chart chartOfMidiBytes(const std::string& bytes, Difficulty difficulty) {
    return makeChart(melodyOfMidi(midi::readMidi(bytes)), difficulty);
}

}  // namespace tf::songmode
