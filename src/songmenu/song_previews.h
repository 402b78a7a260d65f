#pragma once
// The song previews of the song menu, cached on disk as clips of their own: opening the menu then
// reads a few seconds of each song instead of every whole song.
#include "platform/audio/audio_clip.h"

namespace tf::songmenu {

// The preview of song `n` of the song table; nullptr for an index outside it.
ClipPtr songPreview(int n);

}  // namespace tf::songmenu
