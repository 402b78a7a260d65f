#pragma once
// The sounds the content tables name, rendered on first use. The tables themselves are read by
// the content library (content/tables.h), included here for the scenes that need both.
#include <string>

#include "content/tables.h"
#include "platform/audio/audio_clip.h"

namespace tf::content {

ClipPtr songClip(int song);
ClipPtr songPreview(int song);
ClipPtr defaultHitSound(int song);

ClipPtr hitSound(int i);  // of hitSounds()
ClipPtr missSound();

ClipPtr instrumentClip(int i);
ClipPtr instrumentPreview(int i);

// An interface sound by its name in content/sfx ("OnClick", "Yes", ...); nullptr if absent.
ClipPtr uiSound(const std::string& name);

}  // namespace tf::content
