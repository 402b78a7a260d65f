#pragma once
// Sounds of any song index: the built-in songs from the content tables, the player's own after them.
#include "platform/audio/audio_clip.h"

namespace tf::songmenu {

ClipPtr anySongClip(int song);
ClipPtr anySongPreview(int song);
// A song of the player's own has no hit sound of its own: it gets the first one offered.
ClipPtr anyDefaultHitSound(int song);

}  // namespace tf::songmenu
