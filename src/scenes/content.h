#pragma once
// The content tables and their sounds, loaded once per process from the content folder.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio_clip.h"
#include "soundgen/content_tables.h"

namespace tf::content {

// TILEFALL_CONTENT_DIR in the environment, else the folder the build was made from.
std::filesystem::path dir();

const std::vector<soundgen::SongEntry>& songs();
ClipPtr songClip(int song);
ClipPtr songPreview(int song);
ClipPtr defaultHitSound(int song);

// The hit sounds a player can choose from (not the miss sound, not the songs' defaults).
const std::vector<soundgen::HitSoundEntry>& hitSounds();
ClipPtr hitSound(int i);
ClipPtr missSound();

const std::vector<soundgen::InstrumentEntry>& instruments();
ClipPtr instrumentClip(int i);
ClipPtr instrumentPreview(int i);

// An interface sound by its name in content/sfx ("OnClick", "Yes", ...); nullptr if absent.
ClipPtr uiSound(const std::string& name);

}  // namespace tf::content
