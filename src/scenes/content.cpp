/*
 * Loads the song, hit sound and instrument tables on first use and turns their entries into clips
 * by index or by name. Each table sits in a function-local static, so later changes to the folder
 * or the environment variable do not reach a table already loaded. The clip functions check an
 * index against its table first and give nullptr outside it, except the default hit sound, which
 * turns to the miss sound.
 */
#include "scenes/content.h"

#include <cstdlib>

#include "platform/log.h"
#include "soundgen/soundgen.h"

namespace tf::content {

std::filesystem::path dir() {
    // A variable that is set but empty counts as unset.
    if (const char* d = std::getenv("TILEFALL_CONTENT_DIR"); d && *d) return d;
    return TILEFALL_CONTENT_DIR;
}

namespace {
struct HitTables {
    std::vector<soundgen::HitSoundEntry> choices;
    std::vector<soundgen::HitSoundEntry> all;
};
const HitTables& hitTables() {
    static const HitTables t = [] {
        HitTables h;
        h.all = soundgen::loadHitSounds(dir());
        // rfind from position 0 matches only a prefix. Entries left out here stay in `all`, where
        // byName still finds them.
        for (auto& e : h.all)
            if (e.name != "miss" && e.name.rfind("default-", 0) != 0) h.choices.push_back(e);
        return h;
    }();
    return t;
}
ClipPtr byName(const std::string& name) {
    for (auto& e : hitTables().all)
        if (e.name == name) return soundgen::renderScoreFile(e.file);
    return nullptr;
}
}  // namespace

const std::vector<soundgen::SongEntry>& songs() {
    static const auto s = soundgen::loadSongs(dir());
    return s;
}

ClipPtr songClip(int i) {
    if (i < 0 || i >= int(songs().size())) return nullptr;
    return soundgen::renderScoreFile(songs()[std::size_t(i)].file);
}

ClipPtr songPreview(int i) {
    ClipPtr full = songClip(i);
    if (!full) return nullptr;
    const auto& s = songs()[std::size_t(i)];
    return soundgen::excerpt(full, s.previewStart, s.previewSeconds, 1.0f);
}

// A song file with the stem "abc" looks up "default-abc"; without a clip from that, the first
// choosable hit sound is used, which is nullptr if there are no choices.
ClipPtr defaultHitSound(int i) {
    if (i < 0 || i >= int(songs().size())) return byName("miss");
    ClipPtr c = byName("default-" + songs()[std::size_t(i)].file.stem().string());
    return c ? c : hitSound(0);
}

const std::vector<soundgen::HitSoundEntry>& hitSounds() { return hitTables().choices; }

// The index counts within the choices, not the full table.
ClipPtr hitSound(int i) {
    if (i < 0 || i >= int(hitSounds().size())) return nullptr;
    return soundgen::renderScoreFile(hitSounds()[std::size_t(i)].file);
}

ClipPtr missSound() { return byName("miss"); }

const std::vector<soundgen::InstrumentEntry>& instruments() {
    static const auto s = soundgen::loadInstruments(dir());
    return s;
}

ClipPtr instrumentClip(int i) {
    if (i < 0 || i >= int(instruments().size())) return nullptr;
    return soundgen::renderInstrumentTone(instruments()[std::size_t(i)]);
}

ClipPtr instrumentPreview(int i) {
    if (i < 0 || i >= int(instruments().size())) return nullptr;
    return soundgen::renderScoreFile(instruments()[std::size_t(i)].preview);
}

ClipPtr uiSound(const std::string& name) {
    const auto file = dir() / "sfx" / (name + ".notes");
    if (!std::filesystem::exists(file)) return nullptr;
    return soundgen::renderScoreFile(file);
}

}  // namespace tf::content
