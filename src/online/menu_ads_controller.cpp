#include "online/menu_ads_controller.h"

#include "melody/nota_olusturmali_menu_controller.h"
#include "platform/core/services.h"
#include "progress/loading_controller.h"
#include "progress/sound_manager.h"
#include "progress/warning_panel_controller.h"
#include "songmenu/music_menu_controller.h"
#include "songmenu/select_music_controller.h"

namespace tf {

namespace {
constexpr int kSongGameScene = 5;
}

// Builds a fresh advert object each time and binds its handlers before loading, so no early event
// is lost.
void MenuADSController::RequestInterstitial() {
    interstitialAd = std::make_shared<ads::InterstitialAd>(adsController.AndroidInterstitialID);
    interstitialAd->OnAdFailedToLoad.bindValue(this, &MenuADSController::HandleOnAdFailedToLoad);
    interstitialAd->OnAdOpening.bindValue(this, &MenuADSController::HandleOnAdOpened);
    interstitialAd->OnAdClosed.bindValue(this, &MenuADSController::HandleOnAdClosed);
    interstitialAd->loadAd(ads::AdRequest{});
}

// Does nothing when no advert is loaded: unlike the reward buttons, it gives no warning.
void MenuADSController::InterstatialButton() {
    if (interstitialAd->isLoaded()) interstitialAd->show();
}

void MenuADSController::OnClickRandomAdsButton() {
    // With a chance of 0 the comparison never holds, as the draw is at least 0; with 0.25 about
    // one press in four tries to show an advert.
    if (random().range(0.f, 1.f) < adsPosibilityCount) InterstatialButton();
}

bool MenuADSController::advertReady() {
    if (interstitialAd->isLoaded()) return true;
    SoundManager::PlaySound(Sound::warning, 0.25f);
    WarningPanelController::warningId = 2;
    warningPanel->setActive(true);
    return false;
}

bool MenuADSController::showOrWarn() {
    if (!advertReady()) return false;
    interstitialAd->show();
    return true;
}

void MenuADSController::InterstatialButtonNoteMenu(int value) {
    if (!showOrWarn()) return;
    buttonID = value;
    gameMode = "NotaOlusturmaliMenu";
}

// The locked song is lent only when an advert is there to pay for it; with none, the song the
// player had stays chosen. It is chosen before the advert opens, since the choice runs time again
// and the open advert must find it frozen.
void MenuADSController::InterstatialButtonMusicMenu(int song) {
    if (!advertReady()) return;
    if (MusicMenuController* menu = MusicMenuController::InstanceMusicMenu;
        menu && menu->_selectMusicController)
        menu->_selectMusicController->OnClickADSSelectedGameMusic(song);
    interstitialAd->show();
    gameMode = "SelectMusicMenu";
}

void MenuADSController::InterstatialButtonMusicButtonMenu(int value) {
    if (!showOrWarn()) return;
    buttonID = value;
    gameMode = "SelectMusicButtonMenu";
}

void MenuADSController::HandleOnAdOpened(ads::InterstitialAd*, const ads::AdEventArgs&) {
    Time::setTimeScale(0);
}

// The advert service spaces out the fetches after failures, so asking again at once is safe.
void MenuADSController::HandleOnAdFailedToLoad(ads::InterstitialAd*, const ads::AdEventArgs&) {
    RequestInterstitial();
}

// The time scale stays as the opening left it: a song choice or the next scene sets it back.
void MenuADSController::HandleOnAdClosed(ads::InterstitialAd*, const ads::AdEventArgs&) {
    // These strings must match the ones the reward buttons store; an empty or unknown mode grants
    // nothing.
    if (gameMode == "NotaOlusturmaliMenu") {
        if (_notaOlusturmaliMenuController)
            _notaOlusturmaliMenuController->OnClickADSSelectedController(buttonID);
    } else if (gameMode == "SelectMusicMenu") {
        if (MusicMenuController::InstanceMusicMenu)
            MusicMenuController::InstanceMusicMenu->OnClickADSMusicController();
    } else if (gameMode == "SelectMusicButtonMenu") {
        // The song scene opens only if the music menu exists to take the chosen button first.
        if (MusicMenuController::InstanceMusicMenu) {
            MusicMenuController::InstanceMusicMenu->OnClickADSMusicButtonController(buttonID);
            _loadingController->OpenScene(kSongGameScene);
        }
    }
    // The old advert is released before the request replaces the pointer to it.
    interstitialAd->destroy();
    RequestInterstitial();
}

}  // namespace tf
