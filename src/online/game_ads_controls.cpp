#include "online/game_ads_controls.h"

#include <string>

#include "melody/move_control.h"
#include "platform/core/services.h"
#include "platform/ui/ui.h"
#include "progress/warning_panel_controller.h"
#include "songgame/resume_count_in.h"
#include "tiles/score_manager.h"

namespace tf {

void GameADSControls::RequestInterstitial() {
    // Handlers are bound before loadAd, so even an immediate failure reaches them.
    interstitialAd = std::make_shared<ads::InterstitialAd>(adsController.AndroidInterstitialID);
    interstitialAd->OnAdFailedToLoad.bindValue(this, &GameADSControls::HandleOnAdFailedToLoad);
    interstitialAd->OnAdOpening.bindValue(this, &GameADSControls::HandleOnAdOpened);
    interstitialAd->OnAdClosed.bindValue(this, &GameADSControls::HandleOnAdClosed);
    interstitialAd->loadAd(ads::AdRequest{});
}

void GameADSControls::InterstatialButton() {
    if (interstitialAd->isLoaded()) {
        interstitialAd->show();
        return;
    }
    WarningPanelController::warningId = 2;
    warningPanel->setActive(true);
    RequestInterstitial();
}

// However long the advert was watched, its close lets the run go on.
void GameADSControls::ADSResumeController() {
    ScoreManager::comboScore = 3;
    // The heart shows the new lives at once, as after the gold continue, not after the next miss.
    if (healthText) healthText->text = std::to_string(ScoreManager::comboScore);
    for (int i = 0; i < spawnParent->childCount(); ++i) spawnParent->child(i)->setActive(false);
    for (Transform* spawner : spawnTileParents) {
        GameObject& s = spawner->gameObject();
        for (int i = 0; i < s.childCount(); ++i)
            if (GameObject* tile = s.child(i)->child(0); tile->activeSelf()) tile->setActive(false);
    }
    if (MoveControl::speed >= 4.0f) MoveControl::speed -= 0.5f;
    gameoverPanel->setActive(false);
}

void GameADSControls::HandleOnAdOpened(ads::InterstitialAd*, const ads::AdEventArgs&) {
    Time::setTimeScale(0);
}

// The advert service spaces out the fetches after failures, so asking again at once is safe.
void GameADSControls::HandleOnAdFailedToLoad(ads::InterstitialAd*, const ads::AdEventArgs&) {
    RequestInterstitial();
}

void GameADSControls::HandleOnAdClosed(ads::InterstitialAd*, const ads::AdEventArgs&) {
    resumeTime(countIn);
    interstitialAd->destroy();
    ADSResumeController();
    RequestInterstitial();
}

}  // namespace tf
