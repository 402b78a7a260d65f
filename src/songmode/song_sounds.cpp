/*
 * Finds or renders what a run of one song needs, picking the source by song index: inside
 * content::songs() it is a built-in notes file, otherwise one of the player's songs. Failures
 * differ: chartOfSong() logs and gives an empty chart, notesOfChart() logs and leaves a null clip,
 * while backingOfSong() lets exceptions through to its caller.
 */
#include "songmode/song_sounds.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "content/tables.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "songmenu/my_song_sounds.h"
#include "songmenu/my_songs.h"
#include "songmode/song_chart.h"
#include "soundgen/score.h"
#include "soundgen/soundgen.h"

namespace tf::songmode {

namespace {

constexpr float kShortNoteSeconds = 0.6f;
// Long notes are rendered to the next step of this, so a song's held notes share a few clips.
constexpr double kHoldStepSeconds = 0.125;

std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

// Reading and parsing both happen inside the try, so a missing file and a malformed one end the
// same way, logged and with an empty chart. An index that matches no song gives an empty chart
// without a log line.
Chart chartOfSong(int song, Difficulty difficulty) {
    const auto& songs = content::songs();
    try {
        if (song >= 0 && song < int(songs.size()))
            return chartOfNotesFile(songs[std::size_t(song)].file, difficulty);
        if (auto mine = songmenu::mySongAt(prefs(), song))
            return chartOfMidiBytes(readBytes(songmenu::mySongsFolder() / mine->file), difficulty);
    } catch (const std::exception& e) {
        Log::error("no chart for song " + std::to_string(song) + ": " + e.what());
    }
    return {};
}

ClipPtr backingOfSong(int song) {
    const auto& songs = content::songs();
    // A song of the player's own gets the lead-in put in front of its finished clip; a built-in
    // one has it passed to the renderer.
    if (song < 0 || song >= int(songs.size()))
        return soundgen::afterSilence(songmenu::anySongClip(song), kLeadInSeconds);
    const auto& file = songs[std::size_t(song)].file;
    const soundgen::Score score = soundgen::parseScore(readBytes(file), file.filename().string());
    return soundgen::renderBackingFile(file, melodyPart(score), kLeadInSeconds);
}

std::vector<ClipPtr> notesOfChart(const Chart& chart) {
    std::map<std::pair<int, int>, ClipPtr> made;  // (key, length in steps; 0 for short)
    std::vector<ClipPtr> notes;
    const int program = std::clamp(chart.program, 0, 127);
    const int bank = chart.bank == 128 ? 128 : 0;
    for (const ChartTile& t : chart.tiles) {
        // Rounded up, so the clip is not cut shorter than the hold: 0.3 s / 0.125 is 2.4, so 3
        // steps or 0.375 s. The cap on seconds below can still shorten a very long one.
        const int steps = t.isLong() ? int(std::ceil(t.holdSeconds / kHoldStepSeconds)) : 0;
        // A reference into the map, so filling clip also fills the cache. After a failed render it
        // stays null, and the next tile with the same key and length tries again.
        ClipPtr& clip = made[{t.key, steps}];
        if (!clip) {
            const float seconds = steps ? std::min(float(steps * kHoldStepSeconds), content::kMaxToneSeconds)
                                        : kShortNoteSeconds;
            try {
                clip = soundgen::renderTone(program, std::clamp(t.key, 0, 127), soundgen::kToneVelocity,
                                            seconds, bank);
            } catch (const std::exception& e) {
                Log::error(std::string("a SONG mode note could not be rendered: ") + e.what());
            }
        }
        // A null clip is added too, because notes must line up with chart.tiles by index.
        // SongModePlayer::press() skips a null note.
        notes.push_back(clip);
    }
    return notes;
}

}  // namespace tf::songmode
