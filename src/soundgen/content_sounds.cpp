/*
 * Renders clips for the entries of the content tables, found by index or by name, and keeps none
 * of them itself. An index out of range gives null, except in defaultHitSound(), which turns to
 * the miss sound.
 */
#include "soundgen/content_sounds.h"

#include "platform/core/log.h"
#include "soundgen/soundgen.h"

namespace tf::content {

namespace {
// The first entry of that name wins, and an unknown name gives null.
ClipPtr byName(const std::string& name) {
    for (auto& e : allHitSounds())
        if (e.name == name) return soundgen::renderScoreFile(e.file);
    return nullptr;
}
}  // namespace

ClipPtr songClip(int i) {
    if (i < 0 || i >= int(songs().size())) return nullptr;
    return soundgen::renderScoreFile(songs()[std::size_t(i)].file);
}

ClipPtr songPreview(int i) {
    ClipPtr full = songClip(i);
    if (!full) return nullptr;
    // songClip() has already checked the range: a clip that isn't null means i is valid.
    const auto& s = songs()[std::size_t(i)];
    return soundgen::excerpt(full, s.previewStart, s.previewSeconds, 1.0f);
}

ClipPtr defaultHitSound(int i) {
    if (i < 0 || i >= int(songs().size())) return byName("miss");
    // A song file tune.notes looks for the hit sound "default-tune". A song without one gets the
    // first hit sound, which is null if the table is empty.
    ClipPtr c = byName("default-" + songs()[std::size_t(i)].file.stem().string());
    return c ? c : hitSound(0);
}

ClipPtr hitSound(int i) {
    if (i < 0 || i >= int(hitSounds().size())) return nullptr;
    return soundgen::renderScoreFile(hitSounds()[std::size_t(i)].file);
}

ClipPtr missSound() { return byName("miss"); }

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
    // Checked first, so an unknown name gives null and never reaches the renderer.
    if (!std::filesystem::exists(file)) return nullptr;
    return soundgen::renderScoreFile(file);
}

}  // namespace tf::content
