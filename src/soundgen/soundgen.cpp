/*
 * Makes clips from note files, from single tones and from other clips. The functions that
 * synthesize describe their sound as a Score, then give cachedClip a key made from the inputs that
 * shape it and a callback that runs only on a miss. afterSilence and excerpt copy samples that
 * already exist and bypass the cache. renderAllContent sends the whole content folder through the
 * same functions, so later requests find their files on disk.
 */
#include "soundgen/soundgen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

#include "content/tables.h"
#include "platform/core/log.h"
#include "soundgen/render.h"
#include "soundgen/score.h"
#include "soundgen/sound_cache.h"

namespace tf::soundgen {
namespace {

constexpr float kExcerptFadeInSeconds = 0.005f;

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ClipPtr renderScoreFile(const std::filesystem::path& notesFile) {
    std::string text = readText(notesFile);
    // Parsing is cheap and keeps bad note data an error even when an old render is cached.
    auto score = std::make_shared<Score>(parseScore(text, notesFile.filename().string()));
    if (score->title.empty()) score->title = notesFile.stem().string();
    // What the renderer refuses (a piece that renders silence) is a problem of the file as a whole.
    const std::string source = notesFile.filename().string();
    // The key holds the full text and not the file name, so an edited file is rendered anew and
    // identical files share one render.
    return cachedClip(soundCacheKey("score\n" + text), notesFile.stem().string(), [score, source] {
        try {
            return renderScoreSamples(*score);
        } catch (const ScoreError&) {
            // ScoreError is itself a runtime_error; without this clause the next one would catch
            // it and replace its line number with 1.
            throw;
        } catch (const std::runtime_error& e) {
            throw ScoreError(source, 1, e.what());
        }
    });
}

ClipPtr renderBackingFile(const std::filesystem::path& notesFile, int omittedPart, double leadInSeconds) {
    const std::string text = readText(notesFile);
    Score score = parseScore(text, notesFile.filename().string());
    // Not a loop, so renderScoreSamples leaves the ring-out at the end. The omitted part stays in
    // score.parts, since the other notes refer to parts by index.
    score.loop = false;
    std::erase_if(score.notes, [&](const ScoreNote& n) { return n.part == omittedPart; });
    std::erase_if(score.pedals, [&](const ScorePedal& p) { return p.part == omittedPart; });
    // lengthBeats still counts the omitted part, so the length does not depend on which part is
    // left out. Eight beats at 120 per minute give 4 s plus the 2.5 s tail, 312000 frames or
    // 624000 samples.
    const std::size_t least =
        std::size_t(frameAtBeat(score, score.lengthBeats) + int64_t(kTailSeconds * kAudioRate)) * 2;
    // Rounded to whole frames before doubling, so left and right samples stay paired. Negative
    // lead-ins count as zero.
    const std::size_t leadIn = std::size_t(std::llround(std::max(0.0, leadInSeconds) * kAudioRate)) * 2;
    char what[96];
    std::snprintf(what, sizeof what, "backing part=%d lead-in=%zu\n", omittedPart, leadIn);
    return cachedClip(soundCacheKey(what + text), notesFile.stem().string() + "-backing",
                      [score, least, leadIn] {
                          std::vector<float> samples;
                          // renderScoreSamples throws on silence, so a score with no notes left
                          // skips it and becomes pure padding.
                          if (!score.notes.empty()) samples = renderScoreSamples(score);
                          if (samples.size() < least) samples.resize(least, 0.0f);
                          // Inserted after the padding, so the lead-in adds to the minimum length
                          // instead of using it up.
                          samples.insert(samples.begin(), leadIn, 0.0f);
                          return samples;
                      });
}

ClipPtr afterSilence(const ClipPtr& clip, double seconds) {
    if (!clip) return nullptr;
    auto out = std::make_shared<AudioClip>();
    out->name = clip->name;
    // The same rounding as the lead-in in renderBackingFile, so equal seconds shift both clips by
    // the same number of frames.
    out->samples.assign(std::size_t(std::llround(std::max(0.0, seconds) * kAudioRate)) * 2, 0.0f);
    out->samples.insert(out->samples.end(), clip->samples.begin(), clip->samples.end());
    return out;
}

ClipPtr renderTone(int program, int midiKey, int velocity, float seconds, int bank) {
    // The negated comparisons on `seconds` also reject NaN, which `seconds <= 0` would let
    // through.
    if (program < 0 || program > 127 || midiKey < 0 || midiKey > 127 || velocity < 1 || velocity > 127 ||
        !(seconds > 0) || !(seconds <= content::kMaxToneSeconds) || (bank != 0 && bank != 128))
        throw std::invalid_argument("renderTone: program, key, velocity, seconds or bank out of range");
    char what[128];
    std::snprintf(what, sizeof what, "tone program=%d bank=%d key=%d velocity=%d seconds=%.6f", program, bank,
                  midiKey, velocity, double(seconds));
    char name[64];
    std::snprintf(name, sizeof name, "tone-%d-%d", program, midiKey);
    Score score;
    score.title = name;
    score.tempo = 60;  // one beat per second
    // Reverb, chorus and pan are fixed here and absent from the key, so changing them requires a
    // new kRendererVersion or old files will still be used.
    score.parts.push_back({"tone", program, bank, velocity, 40, 0, 64});
    score.notes.push_back({0, midiKey, velocity, 0.0, double(seconds)});
    score.lengthBeats = seconds;
    return cachedClip(soundCacheKey(what), name, [score] { return renderScoreSamples(score); });
}

ClipPtr renderInstrumentTone(const content::InstrumentEntry& instrument) {
    return renderTone(instrument.program, instrument.key, kToneVelocity, instrument.seconds);
}

ClipPtr excerpt(const ClipPtr& clip, float startSeconds, float seconds, float fadeSeconds) {
    if (!clip) throw std::invalid_argument("excerpt: no clip");
    auto out = std::make_shared<AudioClip>();
    out->name = clip->name + "-preview";
    int total = clip->frames();
    // Clamped as doubles: a start or length far past the clip must not overflow the conversion.
    auto frameAt = [](float s, int lo, int hi) {
        return int(std::lround(std::clamp(double(s) * kAudioRate, double(lo), double(hi))));
    };
    int first = frameAt(startSeconds, 0, total);
    // Limited to what remains after `first`: for a 10 s clip, a start of 8 and a length of 5 give
    // 2 s. A start past the end gives an empty clip.
    int count = frameAt(seconds, 0, total - first);
    out->samples.assign(clip->samples.begin() + ptrdiff_t(first) * 2,
                        clip->samples.begin() + ptrdiff_t(first + count) * 2);
    int fadeIn = std::min(count, int(kExcerptFadeInSeconds * kAudioRate));
    for (int i = 0; i < fadeIn; ++i) {
        float g = float(i) / float(fadeIn);
        out->samples[size_t(i) * 2] *= g;
        out->samples[size_t(i) * 2 + 1] *= g;
    }
    // At most the whole excerpt. In a very short one the two fades overlap and their gains
    // multiply.
    int fade = std::min(count, int(std::lround(double(std::max(fadeSeconds, 0.0f)) * kAudioRate)));
    for (int i = 0; i < fade; ++i) {
        // Equal steps in loudness rather than in amplitude: sounds like a smooth fade to the ear.
        float t = float(i + 1) / float(fade);
        // Halfway through the fade the gain is 0.25, and the last frame is silent.
        float g = (1 - t) * (1 - t);
        size_t f = size_t(count - fade + i);
        out->samples[f * 2] *= g;
        out->samples[f * 2 + 1] *= g;
    }
    return out;
}

ContentRendered renderAllContent(const std::filesystem::path& contentDir) {
    auto started = std::chrono::steady_clock::now();
    CacheStats before = cacheStats();
    // A set, so a file that is named by a table and also found in a folder under the same path is
    // rendered once.
    std::set<std::filesystem::path> files;
    for (const auto& song : content::loadSongs(contentDir)) files.insert(song.file);
    for (const auto& hit : content::loadHitSounds(contentDir)) files.insert(hit.file);
    for (const auto& inst : content::loadInstruments(contentDir)) {
        files.insert(inst.preview);
        renderInstrumentTone(inst);
    }
    for (const char* folder : {"songs", "sfx"}) {
        // With an error code, a folder that cannot be opened yields no entries instead of
        // throwing.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(contentDir / folder, ec))
            if (entry.path().extension() == ".notes") files.insert(entry.path());
    }
    // The returned clips are dropped at once, so the samples do not pile up in memory; the cache
    // files are what remains.
    for (const auto& file : files) renderScoreFile(file);

    CacheStats after = cacheStats();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char line[160];
    std::snprintf(line, sizeof line, "sounds ready: %d rendered, %d from cache, in %.2f s",
                  after.renders - before.renders,
                  (after.diskHits - before.diskHits) + (after.memoryHits - before.memoryHits), seconds);
    Log::info(line);
    const int rendered = after.renders - before.renders;
    // The counters run from process start, so only the differences belong to this call. Every
    // request served counts as a clip, whether it was rendered or found.
    return {rendered + (after.diskHits - before.diskHits) + (after.memoryHits - before.memoryHits), rendered};
}

}  // namespace tf::soundgen
