#pragma once
// The advert tables: ads_window.tsv (the unit identifiers, field and value) and ad_creatives.tsv
// (the house creatives). Formats in content/README.md.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tf::content {

struct AdCreativeEntry {
    std::string id;
    std::string kind;  // "song", "instrument", "melody", "look"
    int target = 0;
    std::string title;
    std::string text;
};

// Field name to value; throws std::runtime_error "<file>:<line>: <problem>" when a field is
// unknown or given twice.
std::map<std::string, std::string> loadAdsWindow(const std::filesystem::path& contentDir);
std::vector<AdCreativeEntry> loadAdCreatives(const std::filesystem::path& contentDir);

// The tables of dir(), read once per process.
const std::map<std::string, std::string>& adsWindow();
const std::vector<AdCreativeEntry>& adCreatives();

}  // namespace tf::content
