/*
 * Keeps the chosen song and its tile speed in statics, which outlive any one menu, and plays the
 * previews. Both selection methods end in HelperMethod, which restores normal time and sets the
 * flags shared with the game. Only OnClickSelectedGameMusic also saves the choice.
 */
#include "songmenu/select_music_controller.h"

#include "melody/on_click_create_note.h"
#include "platform/core/services.h"
#include "progress/keys.h"
#include "progress/sound_manager.h"
#include "songgame/ready_music_game_controller.h"

namespace tf {

namespace {
const bool registered = registerClassWideReset([] {
    SelectMusicController::musicListValue = 0;
    SelectMusicController::rpm = 0;
});
}  // namespace

void SelectMusicController::OnClickPlayTrailerMusic(int n) {
    mainSource->stop();
    // Every icon is reset first, so at most one shows sound on.
    for (ui::Image* icon : clipButtonsImage) icon->sprite = soundOff;
    if (n != isSelectedNumber) {
        clipButtonsImage[std::size_t(n)]->sprite = soundOn;
        // A reference into the list, so a clip made on first use is stored there for later
        // presses.
        ClipPtr& clip = trailerClipSounds[std::size_t(n)];
        if (!clip && previewSource) clip = previewSource(n);
        // One-shot, so that starting a preview never waits on the one before it.
        mainSource->playOneShot(clip);
    }
    isSelectedNumber = n;
}

void SelectMusicController::OnClickSelectedGameMusic(int n) {
    OnClickADSSelectedGameMusic(n);
    prefs().setInt(keys::LastMusic, n);
}

void SelectMusicController::OnClickADSSelectedGameMusic(int n) {
    musicListValue = n;
    rpm = rpmValue[std::size_t(n)];
    HelperMethod();
}

void SelectMusicController::HelperMethod() {
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    if (Time::timeScale() != 1) Time::setTimeScale(1);
    OnClickCreateNote::isLoseGameScene = true;
    ReadyMusicGameController::isReadyGame = true;
}

}  // namespace tf
