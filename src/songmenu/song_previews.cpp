/*
 * Supplies a song's preview clip through the disk cache, under a key built from the song's file
 * contents and the excerpt's position.
 */
#include "songmenu/song_previews.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "soundgen/content_sounds.h"
#include "soundgen/sound_cache.h"

namespace tf::songmenu {

namespace {
std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

ClipPtr songPreview(int n) {
    const auto& songs = content::songs();
    if (n < 0 || n >= int(songs.size())) return nullptr;
    const auto& song = songs[std::size_t(n)];
    // The key covers everything the excerpt is made from: the note data and the excerpt's place.
    char place[96];
    // Fixed decimals give equal places equal text: a start of 12.5 is written "start=12.500000".
    std::snprintf(place, sizeof place, "\nstart=%.6f seconds=%.6f", double(song.previewStart),
                  double(song.previewSeconds));
    // Editing the song file or moving the excerpt changes this text, so an outdated clip is not
    // matched.
    const std::string key = soundgen::soundCacheKey("song-preview\n" + fileText(song.file) + place);
    return soundgen::cachedClip(key, song.file.stem().string() + "-preview",
                                [n] { return content::songPreview(n)->samples; });
}

}  // namespace tf::songmenu
