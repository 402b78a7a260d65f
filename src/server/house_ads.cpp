/*
 * Builds the advert data from two content tables and fails as a whole rather than return part of
 * it: a wrong column count, a missing or empty unit identifier, or a target that does not parse
 * throws. Both tables pass through one helper that checks their width first, which is what lets
 * the rows be indexed by number.
 */
#include "house_ads.h"

#include <map>
#include <stdexcept>

#include "content_table.h"

namespace tf::server {
namespace {

// The rows of a table of exactly `columns` columns, in their order.
std::vector<std::vector<std::string>> rowsOf(const std::string& path, size_t columns) {
    ContentTable t = readContentTable(path);
    // Checking the header is enough, as readContentTable has already held each row to its width.
    if (t.header.size() != columns)
        throw std::runtime_error(path + ": expected " + std::to_string(columns) + " tab-separated fields");
    return std::move(t.rows);
}

}  // namespace

HouseAds readHouseAds(const std::string& dir) {
    HouseAds ads;
    std::map<std::string, std::string> window;
    // A name given twice keeps its last value.
    for (auto& row : rowsOf(dir + "/ads_window.tsv", 2)) window[row[0]] = row[1];
    for (const char* field : {"AndroidBannerID", "AndroidInterstitialID"}) {
        auto it = window.find(field);
        if (it == window.end() || it->second.empty())
            throw std::runtime_error(dir + "/ads_window.tsv: no " + std::string(field));
        ads.units.push_back(it->second);
    }
    for (auto& row : rowsOf(dir + "/ad_creatives.tsv", 5)) {
        Creative c{row[0], row[1], 0, row[3], row[4]};
        try {
            // An empty field and a number out of range both throw here, and both end in the
            // message below.
            c.target = std::stoll(row[2]);
        } catch (const std::exception&) {
            throw std::runtime_error(dir + "/ad_creatives.tsv: target of " + c.id + " is not a number");
        }
        ads.creatives.push_back(std::move(c));
    }
    return ads;
}

}  // namespace tf::server
