#pragma once
// The hit-sound panel: previews hit sounds and edits the list the song game draws from.
#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/ui/ui.h"

namespace tf {

class SelectBeatController : public ComponentOf<SelectBeatController> {
public:
    AudioSource* myAudioSource = nullptr;
    SpritePtr selectedImage;  // a hit-sound button whose sound is in the list
    SpritePtr defaultImage;   // one whose sound is not

    void OnClickTrailerBeatSound(ClipPtr clip);
    void OnClickAddList(ClipPtr clip);
    void OnClickDeleteList(ClipPtr clip);
    void AddChangeSelected(ui::Image* image);
    void DeleteChangeSelected(ui::Image* image);

    void remap(const CloneMap& m) override { m(myAudioSource); }
};

}  // namespace tf
