/*
 * Routes a song index to its sounds: below the built-in count the built-in sources answer; from
 * that count on, clips and previews look the song up in the preference store and give nullptr when
 * none is kept there.
 */
#include "songmenu/my_song_sounds.h"

#include "platform/core/services.h"
#include "songmenu/my_songs.h"
#include "songmenu/song_previews.h"
#include "soundgen/content_sounds.h"

namespace tf::songmenu {

ClipPtr anySongClip(int song) {
    if (song < builtInSongCount()) return content::songClip(song);
    auto mine = mySongAt(prefs(), song);
    return mine ? mySongClip(*mine) : nullptr;
}

ClipPtr anySongPreview(int song) {
    if (song < builtInSongCount()) return songPreview(song);
    auto mine = mySongAt(prefs(), song);
    return mine ? mySongPreview(*mine) : nullptr;
}

ClipPtr anyDefaultHitSound(int song) {
    if (song < builtInSongCount()) return content::defaultHitSound(song);
    return content::hitSound(0);
}

}  // namespace tf::songmenu
