#pragma once
// The game controller of every game scene: what a hit is worth, which diamonds it earns, the two
// run timers, pause, the controls tutorial and the home button.
#include "platform/core/object.h"

namespace tf {

class LoadingController;
class ResumeCountIn;
class ScoreManager;

class ReadyMusicGameController : public ComponentOf<ReadyMusicGameController> {
public:
    // Carried in from the menus.
    inline static int butonPuanBonus = 0;
    inline static int butonDiaPuanBonus = 0;
    inline static float musicSpeedBonus = 0;
    inline static bool isTimeActive = false;
    inline static bool isReadyGame = false;

    LoadingController* _loadingController = nullptr;
    GameObject* pausePanel = nullptr;
    Transform* bonusDiaObjectTransform = nullptr;
    int bonusDiaValue = 100;
    int bonusDia = 1;
    int puan = 0;
    int puanBonus = 2;
    GameObject* goldBird1 = nullptr;
    GameObject* goldBird2 = nullptr;
    GameObject* goldBird3 = nullptr;
    GameObject* tutorialObject = nullptr;
    ScoreManager* _scoreManager = nullptr;
    // The 3-2-1 that RESUME runs before time goes on, when the player's setting asks for it.
    ResumeCountIn* countIn = nullptr;

    void awake() override;

    int AddScore();
    int ReadySceneAddDia();
    int AddDiaBonusScore();
    void BirdBonusChangeImage(int value);
    void AddSpeedValue(float value);
    void AddPuanValue(int value);
    void OnClickPauseButton(bool isActive);
    void OnClickControls();
    void OnClickHomeButton(int ID);

    Routine ChangeBonusSpeed();
    Routine ChangeBonusPuan();

private:
    void showDiamondPopUp();
};

}  // namespace tf
