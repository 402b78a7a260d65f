/*
 * Stores the play mode as an integer preference and turns modes into words and back.
 */
#include "songmode/play_mode.h"

#include "platform/store/prefs.h"
#include "progress/keys.h"

namespace tf::songmode {

PlayMode chosenPlayMode(const Prefs& prefs) {
    // A stored number other than Song's reads as Classic, so a bad value can't become an invalid
    // PlayMode.
    return prefs.getInt(keys::settings::playMode) == int(PlayMode::Song) ? PlayMode::Song : PlayMode::Classic;
}

void choosePlayMode(Prefs& prefs, PlayMode mode) { prefs.setInt(keys::settings::playMode, int(mode)); }

const char* playModeName(PlayMode mode) { return mode == PlayMode::Song ? "SONG" : "CLASSIC"; }

// Matches the lower-case words exactly. For anything else, mode is left untouched.
bool parsePlayMode(std::string_view word, PlayMode& mode) {
    if (word == "song") {
        mode = PlayMode::Song;
        return true;
    }
    if (word == "classic") {
        mode = PlayMode::Classic;
        return true;
    }
    return false;
}

}  // namespace tf::songmode
