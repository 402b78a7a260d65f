#include "progress/audio_controls.h"

#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "tiles/score_manager.h"

namespace tf {

void AudioControls::onEnable() {
    if (mainAudioSource && mainAudioSource->isPlaying()) mainAudioSource->pause();
}

// A source that is itself switched off (its scene being left, say) can't be played again.
void AudioControls::onDisable() {
    for (const GameObject* o : alsoHeldBy)
        if (o && o->activeInHierarchy()) return;
    if (mainAudioSource && mainAudioSource->isActiveAndEnabled() && !mainAudioSource->isPlaying())
        mainAudioSource->play();
}

// Not stored: vibration is on again at the next launch.
void AudioControls::OnClickVibrateControls() {
    ScoreManager::isActiveVibrate = !ScoreManager::isActiveVibrate;
}

}  // namespace tf
