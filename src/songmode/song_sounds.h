#pragma once
// What SONG mode plays of a song: its chart, its backing (the song without its tune, which the
// player's taps sound) and each tile's note on the tune's instrument. Any song index: the
// built-in songs, then the player's own.
#include <vector>

#include "platform/audio/audio_clip.h"
#include "songmode/chart.h"

namespace tf::songmode {

// The backing begins with this much silence, so the first tile falls from above the screen to the
// hit line before its note.
inline constexpr double kLeadInSeconds = 2.0;

// An empty chart for a song index that has none, or a file that can no longer be read.
Chart chartOfSong(int song, Difficulty difficulty);
// A built-in song plays once without its tune; a song of the player's own plays whole, since its
// render is FluidSynth's of the whole file.
ClipPtr backingOfSong(int song);
// By chart tile: a short tile rings a little over half a second, a long one for its hold. Tiles
// of the same key and length share one clip.
std::vector<ClipPtr> notesOfChart(const Chart& chart);

}  // namespace tf::songmode
