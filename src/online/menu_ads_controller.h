#pragma once
// The menus' adverts: a full-screen advert that grants one use of a locked song, music button or
// instrument, and a random advert on some buttons. Adverts never unlock anything for good and
// never change the balances.
#include <memory>
#include <string>

#include "online/ads_window.h"
#include "platform/core/object.h"
#include "platform/net/ads.h"

namespace tf {

class NotaOlusturmaliMenuController;
class LoadingController;

class MenuADSController : public ComponentOf<MenuADSController> {
public:
    NotaOlusturmaliMenuController* _notaOlusturmaliMenuController = nullptr;
    LoadingController* _loadingController = nullptr;
    ADSWindow adsController;
    std::shared_ptr<ads::InterstitialAd> interstitialAd;
    GameObject* warningPanel = nullptr;
    std::string gameMode;  // the reward the next close gives; never cleared
    int buttonID = 0;
    float adsPosibilityCount = 0;  // chance of the random advert, 0 to 1

    void RequestInterstitial();
    void InterstatialButton();
    void InterstatialButtonNoteMenu(int value);
    void InterstatialButtonMusicMenu(int song);
    void InterstatialButtonMusicButtonMenu(int value);
    void OnClickRandomAdsButton();

    void HandleOnAdOpened(ads::InterstitialAd* sender, const ads::AdEventArgs& args);
    void HandleOnAdFailedToLoad(ads::InterstitialAd* sender, const ads::AdEventArgs& args);
    void HandleOnAdClosed(ads::InterstitialAd* sender, const ads::AdEventArgs& args);

    void awake() override { RequestInterstitial(); }
    void remap(const CloneMap& m) override {
        m(_notaOlusturmaliMenuController);
        m(_loadingController);
        m(warningPanel);
    }

private:
    // The reward buttons: show the advert and remember the reward, or warn that none is loaded.
    bool showOrWarn();
    bool advertReady();
};

}  // namespace tf
