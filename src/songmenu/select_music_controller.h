#pragma once
// Chooses the song for the song game and plays the song previews.
#include <functional>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/ui/ui.h"

namespace tf {

class SelectMusicController : public ComponentOf<SelectMusicController> {
public:
    inline static int musicListValue = 0;
    inline static float rpm = 0;  // 0 until a song was chosen since launch

    std::vector<ClipPtr> trailerClipSounds;     // preview of each song; empty ones come from
    std::function<ClipPtr(int)> previewSource;  // here on first use, so the menu opens at once
    std::vector<ui::Image*> clipButtonsImage;   // speaker icon of each preview button
    AudioSource* mainSource = nullptr;
    SpritePtr soundOn, soundOff;
    std::vector<float> rpmValue;  // tile speed of each song
    int isSelectedNumber = 999;   // preview button pressed last; 999: none yet

    void OnClickPlayTrailerMusic(int n);
    void OnClickSelectedGameMusic(int n);
    void OnClickADSSelectedGameMusic(int n);
    void HelperMethod();

    void remap(const CloneMap& m) override {
        for (auto*& icon : clipButtonsImage) m(icon);
        m(mainSource);
    }
};

}  // namespace tf
