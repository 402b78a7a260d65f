#pragma once
// House adverts: the advert units of ADSWindow and the creatives that present the game's own
// content, read from the two content tables (ads_window.tsv, ad_creatives.tsv).
#include <optional>
#include <string>
#include <vector>

namespace tf::server {

struct Creative {
    std::string id, kind;
    long long target = 0;
    std::string title, text;
};

struct HouseAds {
    std::vector<std::string> units;  // the unit identifiers served (the Android ones)
    std::vector<Creative> creatives;
};

// Throws std::runtime_error naming the file and line of anything it cannot read.
HouseAds readHouseAds(const std::string& contentDir);

}  // namespace tf::server
