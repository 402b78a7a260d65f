#pragma once
// The two ways to play a song: CLASSIC, tiles dropped into free columns while the song plays
// under them, and SONG mode, where the tiles are the song's own tune. The choice is the player's
// and is kept in the preference store.
#include <string_view>

namespace tf {
class Prefs;
}

namespace tf::songmode {

enum class PlayMode { Classic = 0, Song = 1 };

PlayMode chosenPlayMode(const Prefs& prefs);
void choosePlayMode(Prefs& prefs, PlayMode mode);
// "CLASSIC" or "SONG", as the menus write them; "classic" and "song" on the command line.
const char* playModeName(PlayMode mode);
bool parsePlayMode(std::string_view word, PlayMode& mode);

}  // namespace tf::songmode
