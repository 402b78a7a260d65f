/*
 * Renders the bytes of a MIDI file as a clip, and cuts a short preview from that clip. Both
 * requests go through cachedClip under keys built from the bytes, with a different kind word so
 * that song and preview never share a cache file. A preview that misses the cache asks for the
 * whole song from inside its render callback, so the song ends up cached too.
 */
#include "soundgen/midi_song.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "soundgen/render.h"
#include "soundgen/sound_cache.h"
#include "soundgen/soundgen.h"
#include "soundgen/synth.h"
#include "soundgen/wav_file.h"

namespace tf::soundgen {
namespace {

constexpr float kPreviewSeconds = 12;
constexpr double kSilentBelowPeak = 0.003;

// The display name is not part of the key, so a renamed file finds its old render.
std::string keyFor(const std::string& kind, const std::string& bytes) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hashBytes(bytes)));
    return soundCacheKey(kind + "\nbytes=" + std::to_string(bytes.size()) + " hash=" + hex);
}

std::vector<float> renderSamples(const std::string& bytes, const RenderWatch& keepGoing) {
    std::vector<float> s = synthesizeMidiFile(bytes, int64_t(kMaxMidiSongSeconds * kAudioRate),
                                              int64_t(kTailSeconds * kAudioRate), keepGoing);
    float peak = 0;
    for (float x : s) peak = std::max(peak, std::abs(x));
    // Also keeps the gain below from dividing by zero.
    if (peak < 1e-5f) throw std::runtime_error("it renders silence");
    // Leading silence delays the first beat the player hears; trailing silence pads every loop.
    const float quiet = float(peak * kSilentBelowPeak);
    // Both count frames of two samples, and `last` is one past the end.
    std::size_t first = 0, last = s.size() / 2;
    while (first < last && std::abs(s[first * 2]) < quiet && std::abs(s[first * 2 + 1]) < quiet) ++first;
    while (last > first && std::abs(s[last * 2 - 2]) < quiet && std::abs(s[last * 2 - 1]) < quiet) --last;
    // Backs up 10 ms (480 frames at 48 kHz) to spare the attack, stopping at the clip's start.
    first = first > std::size_t(kAudioRate / 100) ? first - std::size_t(kAudioRate / 100) : 0;
    std::vector<float> out(s.begin() + std::ptrdiff_t(first * 2), s.begin() + std::ptrdiff_t(last * 2));
    const float gain = kTargetPeak / peak;
    for (float& x : out) x *= gain;
    return out;
}

}  // namespace

double renderedSeconds(double seconds) { return std::clamp(seconds, 0.0, kMaxMidiSongSeconds); }

ClipPtr renderMidiSong(const std::string& bytes, const std::string& name,
                       const std::function<bool(double secondsDone)>& keepGoing) {
    RenderWatch frames;
    // Without a watcher `frames` stays empty, which makes synthesizeMidiFile use the shared
    // soundfont host.
    if (keepGoing) frames = [&keepGoing](int64_t done) { return keepGoing(double(done) / kAudioRate); };
    return cachedClip(keyFor("midi-song", bytes), name,
                      [&bytes, &frames] { return renderSamples(bytes, frames); });
}

ClipPtr midiSongPreview(const std::string& bytes, const std::string& name) {
    return cachedClip(keyFor("midi-song-preview", bytes), name + "-preview", [&bytes, &name] {
        return excerpt(renderMidiSong(bytes, name), 0, kPreviewSeconds, 1.0f)->samples;
    });
}

}  // namespace tf::soundgen
