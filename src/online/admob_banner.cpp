#include "online/admob_banner.h"

namespace tf {

void AdmobBanner::awake() {
    // The banner is asked for at once, without waiting for the initialisation to finish.
    ads::initialize([] {});
    RequestBanner();
}

void AdmobBanner::RequestBanner() {
    if (bannerView) replaced_.push_back(bannerView);
    bannerView = std::make_shared<ads::BannerView>(adsController.AndroidBannerID, ads::AdSize::SmartBanner,
                                                   ads::AdPosition::Bottom);
    bannerView->loadAd(ads::AdRequest{});
}

void AdmobBanner::BannerButton() { RequestBanner(); }

void AdmobBanner::onDestroy() {
    if (bannerView) bannerView->destroy();
}

}  // namespace tf
