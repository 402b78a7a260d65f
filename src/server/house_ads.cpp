/*
 * Loads the house adverts from two tab-separated tables in one folder. A shared reader turns each
 * table into rows of a fixed width, and the loader picks the two Android unit identifiers from the
 * first table and builds one creative per row of the second. Any problem throws, so a caller gets
 * a complete set or none.
 */
#include "house_ads.h"

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace tf::server {
namespace {

// Rows of a tab-separated table: '#' lines are comments, the first other line is the header.
std::vector<std::vector<std::string>> readTable(const std::string& path, size_t columns) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    bool header = true;
    for (int number = 1; std::getline(in, line); ++number) {
        // Files saved with CRLF endings keep their '\r' after getline; left in, it would become
        // part of the last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, '\t');) fields.push_back(f);
        // The header must have the right width too. getline yields no field after a final tab, so
        // "a\tb\t" counts as two.
        if (fields.size() != columns)
            throw std::runtime_error(path + ":" + std::to_string(number) + ": expected " +
                                     std::to_string(columns) + " tab-separated fields");
        if (header)
            header = false;
        else
            rows.push_back(std::move(fields));
    }
    return rows;
}

}  // namespace

HouseAds readHouseAds(const std::string& dir) {
    HouseAds ads;
    std::map<std::string, std::string> window;
    // A repeated name keeps its last value.
    for (auto& row : readTable(dir + "/ads_window.tsv", 2)) window[row[0]] = row[1];
    for (const char* field : {"AndroidBannerID", "AndroidInterstitialID"}) {
        auto it = window.find(field);
        if (it == window.end() || it->second.empty())
            throw std::runtime_error(dir + "/ads_window.tsv: no " + std::string(field));
        // The banner unit comes first, then the interstitial, whatever their order in the table.
        ads.units.push_back(it->second);
    }
    for (auto& row : readTable(dir + "/ad_creatives.tsv", 5)) {
        Creative c{row[0], row[1], 0, row[3], row[4]};
        try {
            c.target = std::stoll(row[2]);
        } catch (const std::exception&) {
            throw std::runtime_error(dir + "/ad_creatives.tsv: target of " + c.id + " is not a number");
        }
        ads.creatives.push_back(std::move(c));
    }
    return ads;
}

}  // namespace tf::server
