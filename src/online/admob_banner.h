#pragma once
// Keeps a banner advert at the bottom of the screen while its scene lives.
#include <memory>
#include <vector>

#include "online/ads_window.h"
#include "platform/core/object.h"
#include "platform/net/ads.h"

namespace tf {

class AdmobBanner : public ComponentOf<AdmobBanner> {
public:
    std::shared_ptr<ads::BannerView> bannerView;
    ADSWindow adsController;

    void RequestBanner();
    void BannerButton();

    void awake() override;
    void onDestroy() override;

private:
    // Banners replaced by a later request: not destroyed, only no longer referenced by the
    // component; they go when the component does.
    std::vector<std::shared_ptr<ads::BannerView>> replaced_;
};

}  // namespace tf
