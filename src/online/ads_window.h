#pragma once
// The advert unit identifiers: a data asset, read from content/ads_window.tsv by the scenes.
#include <string>

namespace tf {

struct ADSWindow {
    std::string AndroidBannerID;
    std::string AndroidInterstitialID;
    std::string IOSBannerID;        // for the other mobile platform; nothing reads it
    std::string IOSInterstitialID;  // for the other mobile platform; nothing reads it
};

}  // namespace tf
