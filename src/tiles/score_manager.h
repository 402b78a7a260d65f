#pragma once
// The song game's referee: hits, misses, lives and the score-driven effects.
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace tf {

class AudioSource;
class Animator;
class GameoverControls;
class SpriteRenderer;
namespace ui {
class Image;
class Text;
}  // namespace ui

class ScoreManager : public ComponentOf<ScoreManager> {
public:
    inline static ScoreManager* Instance = nullptr;
    inline static int comboScore = 3;  // lives
    inline static std::vector<ClipPtr> hitClipsList;
    inline static bool isActiveVibrate = true;

    AudioSource* hitSFX = nullptr;
    std::vector<ClipPtr> hitClips;  // the default hit sound of each song
    AudioSource* missSFX = nullptr;
    GameoverControls* _GameoverControls = nullptr;
    GameObject* gameoverPanel = nullptr;
    ui::Text* healthText = nullptr;
    Animator* healthAnimator = nullptr;
    ui::Image* starSlider = nullptr;
    int starSliderValue = 0;  // hits since the run began
    GameObject* coolImageAnim = nullptr;
    // The game background. A world picture, so that the tiles are drawn over it.
    SpriteRenderer* mainBackground = nullptr;
    std::vector<Color> backs;  // tints of the five score windows
    ui::Text* score = nullptr;

    int bonusValueNumber = 0;  // score level: 0, 1, 3, 5, 9 or 15
    bool delay = true;         // the hit-sound fade-in goes on while this is set
    // Off where a hit sounds something of its own (SONG mode plays the tile's note instead).
    bool playsHitSounds = true;

    void awake() override;
    void onDestroy() override;

    void Hit();
    void Miss();
    void OnClickButtonClick();  // game over

    void ChangeBG();
    void ValueController();
    void ClickSoundClipControls();
    Routine VolumeOpenDelay();
    Routine CoolAnim();
    Routine AnimatorBool();

    void remap(const CloneMap& m) override;
};

}  // namespace tf
