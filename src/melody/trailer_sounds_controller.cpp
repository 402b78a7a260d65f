#include "melody/trailer_sounds_controller.h"

#include "melody/nota_olusturmali_menu_controller.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"

namespace tf {

void TrailerSoundsController::OnClickPlayAudioSource(ClipPtr selectAudioClip) {
    if (!mainAudioSource) return;
    mainAudioSource->stop();
    if (selectAudioClip) mainAudioSource->playOneShot(std::move(selectAudioClip), 0.7f);
}

// The note starts first and its rate is set second; the rate reaches the sound before the
// mixer plays its first block, so the note is heard at the button's pitch.
void TrailerSoundsController::OnClickNotesButton(int value) {
    if (!mainAudioSource) return;
    const int instrument = NotaOlusturmaliMenuController::selectedValue;
    if (instrument < 0 || instrument >= int(mainAudioClips.size()) || value < 0 ||
        value >= int(audioPitchValue.size())) {
        Log::error("No note preview for instrument " + std::to_string(instrument) + ", note button " +
                   std::to_string(value));
        return;
    }
    if (ClipPtr clip = mainAudioClips[std::size_t(instrument)]) mainAudioSource->playOneShot(clip);
    mainAudioSource->setPitch(audioPitchValue[std::size_t(value)]);
}

}  // namespace tf
