/*
 * Starts the chosen song as soon as its object awakes and publishes itself as Instance.
 * SelectMusicController::musicListValue must already be a valid index into musicList by then.
 */
#include "songgame/song_manager.h"

#include "platform/audio/audio.h"
#include "platform/core/services.h"
#include "songmenu/select_music_controller.h"

namespace tf {

namespace {
const bool registered = registerClassWideReset([] { SongManager::Instance = nullptr; });
}

void SongManager::awake() {
    Instance = this;
    StartSong();
}

void SongManager::onDestroy() {
    // If another manager has since taken over Instance, the old one's end must not clear it.
    if (Instance == this) Instance = nullptr;
}

void SongManager::StartSong() {
    audioSource->clip = musicList[std::size_t(SelectMusicController::musicListValue)];
    audioSource->play();
}

}  // namespace tf
