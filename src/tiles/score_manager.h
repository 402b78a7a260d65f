#pragma once
// The song game's referee: hits, misses, lives and the score-driven effects.
#include <vector>

#include "platform/audio_clip.h"
#include "platform/object.h"

namespace tf {

class ScoreManager : public ComponentOf<ScoreManager> {
public:
    inline static ScoreManager* Instance = nullptr;
    inline static int comboScore = 3;  // lives
    inline static std::vector<ClipPtr> hitClipsList;
    inline static bool isActiveVibrate = true;

    int bonusValueNumber = 0;  // score level: 0, 1, 3, 5, 9 or 15
    int starSliderValue = 0;   // hits since the score manager was created

    void Hit();
    void Miss();
};

}  // namespace tf
