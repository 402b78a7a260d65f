/*
 * Previews hit sounds and edits the static ScoreManager::hitClipsList, while the two sprite
 * methods repaint a button without touching that list.
 */
#include "songmenu/select_beat_controller.h"

#include <algorithm>

#include "tiles/score_manager.h"

namespace tf {

void SelectBeatController::OnClickTrailerBeatSound(ClipPtr clip) {
    myAudioSource->stop();
    myAudioSource->playOneShot(std::move(clip));
}

// Duplicates are welcome: a sound added twice is drawn twice as often.
void SelectBeatController::OnClickAddList(ClipPtr clip) {
    ScoreManager::hitClipsList.push_back(std::move(clip));
}

// Takes out the first equal entry only, so a sound added twice stays in once. A sound that is not
// in the list changes nothing.
void SelectBeatController::OnClickDeleteList(ClipPtr clip) {
    auto& list = ScoreManager::hitClipsList;
    auto it = std::find(list.begin(), list.end(), clip);
    if (it != list.end()) list.erase(it);
}

void SelectBeatController::AddChangeSelected(ui::Image* image) { image->sprite = selectedImage; }

void SelectBeatController::DeleteChangeSelected(ui::Image* image) { image->sprite = defaultImage; }

}  // namespace tf
