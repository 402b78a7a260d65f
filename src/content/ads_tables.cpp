/*
 * Reads the two advert tables through TableReader, which finds the file, checks the header and
 * hands over rows with their line numbers. The loaders add the checks of each field and stop at
 * the first bad one by throwing. The two accessors at the end load from dir() on first use and
 * then return the same object.
 */
#include "content/ads_tables.h"

#include <set>

#include "content/table_reader.h"
#include "content/tables.h"

namespace tf::content {

std::map<std::string, std::string> loadAdsWindow(const std::filesystem::path& contentDir) {
    static const std::set<std::string> known{"AndroidBannerID", "AndroidInterstitialID", "IOSBannerID",
                                             "IOSInterstitialID"};
    TableReader t(contentDir, "ads_window.tsv", {"field", "value"});
    std::map<std::string, std::string> out;
    // map() serves only as the loop over rows here; the list of zeros it returns is dropped.
    t.map<int>([&](int line, const TableReader::Fields& f) {
        if (!known.count(f[0])) t.fail(line, "unknown field " + f[0]);
        // emplace leaves an existing entry alone and reports false, which is how a repeated field
        // is noticed.
        if (!out.emplace(f[0], t.text(line, f[1], "value")).second) t.fail(line, f[0] + " given twice");
        return 0;
    });
    return out;
}

std::vector<AdCreativeEntry> loadAdCreatives(const std::filesystem::path& contentDir) {
    static const std::set<std::string> kinds{"song", "instrument", "melody", "look"};
    TableReader t(contentDir, "ad_creatives.tsv", {"id", "kind", "target", "title", "text"});
    return t.map<AdCreativeEntry>([&](int line, const TableReader::Fields& f) {
        AdCreativeEntry e;
        e.id = t.text(line, f[0], "id");
        e.kind = f[1];
        if (!kinds.count(e.kind)) t.fail(line, "kind must be song, instrument, melody or look");
        e.target = t.integer(line, f[2], "target", 0, 1000);
        e.title = t.text(line, f[3], "title");
        e.text = t.text(line, f[4], "text");
        return e;
    });
}

const std::map<std::string, std::string>& adsWindow() {
    // If the load throws, the static stays unset and the next call reads the table again.
    static const auto w = loadAdsWindow(dir());
    return w;
}

const std::vector<AdCreativeEntry>& adCreatives() {
    static const auto c = loadAdCreatives(dir());
    return c;
}

}  // namespace tf::content
