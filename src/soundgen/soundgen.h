#pragma once
// Every sound of the game, rendered with FluidSynth from note data and cached on disk in
// tf::paths::cacheDir() / "sounds". Clips are interleaved stereo at kAudioRate, peak -1 dBFS.
#include <filesystem>

#include "content/tables.h"
#include "platform/audio/audio_clip.h"

namespace tf::soundgen {

// Parses and renders a .notes file (format: content/README.md). Throws ScoreError (a
// std::runtime_error reading "file:line: problem") for bad note data, std::runtime_error when
// the file cannot be read or the soundfont cannot be loaded. Songs marked `loop` last exactly a
// whole number of bars and loop seamlessly.
ClipPtr renderScoreFile(const std::filesystem::path& notesFile);

// The song of a .notes file played once through (its release tail at the end, not wrapped into
// the start) without the part `omittedPart`: SONG mode's backing, under the tune the player's taps
// sound. At least as long as the whole score, so the backing's clock reaches the score's end; a
// score that is nothing but that part gives silence of that length. `leadInSeconds` of silence
// come first.
ClipPtr renderBackingFile(const std::filesystem::path& notesFile, int omittedPart, double leadInSeconds);

// A copy of `clip` after `seconds` of silence.
ClipPtr afterSilence(const ClipPtr& clip, double seconds);

// Loudness of instrument tones.
inline constexpr int kToneVelocity = 100;

// One note of one instrument, held for `seconds`, then its release. Long enough to be played
// an octave up (half the length) and still ring.
ClipPtr renderTone(int program, int midiKey, int velocity, float seconds, int bank = 0);

// The melody-maker clip of an instrument row: renderTone(program, key, kToneVelocity, seconds).
ClipPtr renderInstrumentTone(const content::InstrumentEntry& instrument);

// A copy of [startSeconds, startSeconds + seconds) of `clip` (clamped to the clip), faded in
// over a few milliseconds and out over the last `fadeSeconds`. For song previews.
ClipPtr excerpt(const ClipPtr& clip, float startSeconds, float seconds, float fadeSeconds);

// Renders every clip that the tables and folders of `contentDir` name, so later runs load them
// from the cache, and says how many there are. Throws on the first clip that cannot be rendered.
struct ContentRendered {
    int clips = 0;     // every clip the content names
    int rendered = 0;  // of which synthesised now; the others came from the cache
};
ContentRendered renderAllContent(const std::filesystem::path& contentDir);

// Counts since the process started; for tests and timing.
struct CacheStats {
    int renders = 0;     // clips synthesised
    int diskHits = 0;    // clips read from cache files
    int memoryHits = 0;  // clips still held in memory from an earlier call
};
CacheStats cacheStats();
// Drops the in-memory references, so the next request reads the cache file.
void forgetClipsInMemory();

}  // namespace tf::soundgen
