#pragma once
// The song game's advert continue: a full-screen advert on the game-over panel, after which the
// lost run goes on with three lives.
#include <memory>
#include <vector>

#include "online/ads_window.h"
#include "platform/core/object.h"
#include "platform/net/ads.h"

namespace tf {

class ResumeCountIn;
namespace ui {
class Text;
}

class GameADSControls : public ComponentOf<GameADSControls> {
public:
    std::shared_ptr<ads::InterstitialAd> interstitialAd;
    ADSWindow adsController;
    GameObject* warningPanel = nullptr;
    GameObject* spawnParent = nullptr;  // its children are the run's falling objects
    GameObject* gameoverPanel = nullptr;
    ui::Text* healthText = nullptr;    // the heart's count
    ResumeCountIn* countIn = nullptr;  // how play goes on after the advert, as after RESUME
    // The spawners whose columns hold the reusable tiles: a continue takes the lost run's tiles
    // off them too, or one would fall on into the miss zone and cost a fresh life.
    std::vector<Transform*> spawnTileParents;

    void RequestInterstitial();
    void InterstatialButton();
    void ADSResumeController();

    void HandleOnAdOpened(ads::InterstitialAd* sender, const ads::AdEventArgs& args);
    void HandleOnAdFailedToLoad(ads::InterstitialAd* sender, const ads::AdEventArgs& args);
    void HandleOnAdClosed(ads::InterstitialAd* sender, const ads::AdEventArgs& args);

    void start() override { RequestInterstitial(); }
    void remap(const CloneMap& m) override {
        m(warningPanel);
        m(spawnParent);
        m(gameoverPanel);
        m(healthText);
        m(countIn);
        for (Transform*& t : spawnTileParents) m(t);
    }
};

}  // namespace tf
