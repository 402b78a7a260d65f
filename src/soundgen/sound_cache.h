#pragma once
// Rendered clips, kept on disk in <cache dir>/sounds and in memory while someone holds them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace tf::soundgen {

// Bump whenever a change to the renderer alters what any clip sounds like.
inline constexpr int kRendererVersion = 1;

// 16 hex digits naming the render of `what` (a kind word and its exact inputs). Covers the
// renderer version and the soundfont, so either changing makes every old file unused.
std::string soundCacheKey(std::string_view what);

// The clip for `key`: from memory, else from the cache file, else from `render` (which then
// goes to the cache file). Clips that came from `render` are quantised to 16 bits first, so a
// fresh render and a cache hit give identical samples.
ClipPtr cachedClip(const std::string& key, const std::string& name,
                   const std::function<std::vector<float>()>& render);

// Removes the cache files that a process killed while writing one left under temporary names.
// The cache may be shared by several copies of the game: a running one's are left alone.
int removeStaleCacheTemporaries();

}  // namespace tf::soundgen
