#include "songmenu/music_button_table.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "scenes/content.h"

namespace tf::content {

namespace {

constexpr const char* kFile = "music_buttons.tsv";
const std::vector<std::string> kHeader = {"name", "theme", "particle", "bonus", "price", "currency"};

[[noreturn]] void fail(int line, const std::string& problem) {
    throw std::runtime_error(std::string(kFile) + ":" + std::to_string(line) + ": " + problem);
}

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) out.push_back(field);
    if (!line.empty() && line.back() == '\t') out.emplace_back();
    return out;
}

int integer(int line, const std::string& field, const char* what, int lo, int hi, int base = 10) {
    int v = 0;
    auto [p, ec] = std::from_chars(field.data(), field.data() + field.size(), v, base);
    if (field.empty() || ec != std::errc() || p != field.data() + field.size() || v < lo || v > hi)
        fail(line,
             std::string(what) + " must be " +
                 (base == 16 ? "a colour RRGGBB"
                             : "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi)) +
                 ", not '" + field + "'");
    return v;
}

MusicButtonEntry row(int line, const std::vector<std::string>& f) {
    MusicButtonEntry e;
    if (f[0].empty()) fail(line, "empty name");
    e.name = f[0];
    e.theme = integer(line, f[1], "theme", 0, kThemeCount - 1);
    if (f[2].size() != 6) fail(line, "particle must be a colour RRGGBB, not '" + f[2] + "'");
    e.particleColor = Color::hex(unsigned(integer(line, f[2], "particle", 0, 0xFFFFFF, 16)));
    e.bonus = integer(line, f[3], "bonus", 1, 1000);
    e.price = integer(line, f[4], "price", 0, 1000000000);
    if (f[5] == "gold")
        e.currency = soundgen::Currency::Gold;
    else if (f[5] == "dia")
        e.currency = soundgen::Currency::Diamonds;
    else
        fail(line, "currency must be 'gold' or 'dia', not '" + f[5] + "'");
    return e;
}

}  // namespace

std::vector<MusicButtonEntry> loadMusicButtons(const std::filesystem::path& contentDir) {
    std::ifstream in(contentDir / kFile);
    if (!in) throw std::runtime_error((contentDir / kFile).string() + ": cannot read");
    std::vector<MusicButtonEntry> out;
    std::string line;
    int lineNo = 0;
    bool sawHeader = false;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto fields = split(line);
        if (!sawHeader) {
            if (fields != kHeader)
                fail(lineNo, "header must be: name, theme, particle, bonus, price, currency");
            sawHeader = true;
            continue;
        }
        if (fields.size() != kHeader.size())
            fail(lineNo, "expected 6 tab-separated fields, found " + std::to_string(fields.size()));
        out.push_back(row(lineNo, fields));
    }
    if (!sawHeader) fail(lineNo, "empty table");
    if (out.empty()) fail(lineNo, "no music buttons");
    return out;
}

const std::vector<MusicButtonEntry>& musicButtons() {
    static const auto table = loadMusicButtons(dir());
    return table;
}

}  // namespace tf::content
