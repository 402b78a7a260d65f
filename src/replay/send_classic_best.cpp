#include "replay/send_classic_best.h"

#include "platform/core/services.h"
#include "platform/store/prefs.h"
#include "progress/keys.h"
#include "replay/board_place_line.h"
#include "results/best_results.h"
#include "songmenu/select_music_controller.h"
#include "songmode/play_mode.h"

namespace tf::replay {

void SendClassicBest::onEnable() {
    // SONG mode's runs end on this panel too when the lives run out; their bests are its results'.
    if (!place || songmode::chosenPlayMode(prefs()) != songmode::PlayMode::Classic) return;
    const int song = SelectMusicController::musicListValue;
    const results::SongResult run{prefs().getInt(keys::Skor), 0};
    if (results::keepBest(prefs(), song, songmode::PlayMode::Classic, run))
        place->send(song, Mode::Classic);
    else
        place->carryOn();
}

}  // namespace tf::replay
