/*
 * Finds a clip in a map of weak pointers, then in a WAV file named after its key, and calls the
 * render callback only when both fail. A clip from the file or the callback is then entered in the
 * map for later requests. cacheMutex guards the map and the counters, and is released during file
 * work and rendering.
 */
#include "soundgen/sound_cache.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/store/atomic_file.h"
#include "soundgen/soundgen.h"
#include "soundgen/synth.h"
#include "soundgen/wav_file.h"

namespace tf::soundgen {
namespace {

std::mutex cacheMutex;
// Weak, so the cache itself keeps no samples alive: a clip goes when its last holder drops it.
std::map<std::string, std::weak_ptr<const AudioClip>> inMemory;
CacheStats stats;

std::filesystem::path soundsDir() { return paths::cacheDir() / "sounds"; }

// A missing file, an unknown size and a short read all give nullopt, which the caller treats as a
// cache miss.
std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    std::string bytes(size, '\0');
    if (!in.read(bytes.data(), std::streamsize(size))) return std::nullopt;
    return bytes;
}

ClipPtr makeClip(const std::string& name, std::vector<float> samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->samples = std::move(samples);
    return clip;
}

}  // namespace

std::string soundCacheKey(std::string_view what) {
    // The soundfont is represented by its file size. soundFontSize throws when it cannot read
    // that, so even a clip already on disk needs the soundfont present.
    std::string full = "tilefall-sound renderer=" + std::to_string(kRendererVersion) +
                       " soundfont-bytes=" + std::to_string(soundFontSize()) +
                       " rate=" + std::to_string(kAudioRate) + "\n";
    full += what;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hashBytes(full)));
    return hex;
}

ClipPtr cachedClip(const std::string& key, const std::string& name,
                   const std::function<std::vector<float>()>& render) {
    // A clip carries its name, so each name gets its own entry in memory, while the file on disk
    // depends on the key alone.
    std::string memoKey = key + "|" + name;
    {
        std::lock_guard lock(cacheMutex);
        if (auto clip = inMemory[memoKey].lock()) {
            ++stats.memoryHits;
            return clip;
        }
    }
    auto path = soundsDir() / (key + ".wav");
    ClipPtr clip;
    if (auto bytes = readFile(path)) {
        if (auto pcm = decodeWav(*bytes)) {
            clip = makeClip(name, dequantize(*pcm));
            std::lock_guard lock(cacheMutex);
            ++stats.diskHits;
        } else {
            Log::info("sound cache file " + path.string() + " is damaged; rendering it again");
        }
    }
    if (!clip) {
        // No lock may be held here, because `render` can call cachedClip itself, as
        // midiSongPreview does. If it throws, nothing is stored.
        auto pcm = quantize(render());
        // A failed write costs only a new render later; the caller still gets the clip.
        if (const std::string problem = writeFileAtomically(path, encodeWav(pcm)); !problem.empty())
            Log::error("cannot store sound cache file: " + problem);
        clip = makeClip(name, dequantize(pcm));
        std::lock_guard lock(cacheMutex);
        ++stats.renders;
    }
    std::lock_guard lock(cacheMutex);
    inMemory[memoKey] = clip;
    return clip;
}

int removeStaleCacheTemporaries() { return removeStaleTemporaries(soundsDir()); }

CacheStats cacheStats() {
    std::lock_guard lock(cacheMutex);
    return stats;
}

void forgetClipsInMemory() {
    std::lock_guard lock(cacheMutex);
    inMemory.clear();
}

}  // namespace tf::soundgen
