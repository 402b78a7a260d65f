#include "melody/note_rates.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "scenes/content.h"

namespace tf::content {

namespace {
constexpr const char* kFile = "note_rates.tsv";

[[noreturn]] void fail(int line, const std::string& problem) {
    throw std::runtime_error(std::string(kFile) + ":" + std::to_string(line) + ": " + problem);
}

NoteRateEntry row(int line, const std::string& text) {
    const auto tab = text.find('\t');
    if (tab == std::string::npos || text.find('\t', tab + 1) != std::string::npos)
        fail(line, "expected 2 tab-separated fields");
    NoteRateEntry e;
    e.note = text.substr(0, tab);
    if (e.note.empty()) fail(line, "empty note name");
    const std::string rate = text.substr(tab + 1);
    auto [end, ec] = std::from_chars(rate.data(), rate.data() + rate.size(), e.rate);
    if (rate.empty() || ec != std::errc() || end != rate.data() + rate.size() || !std::isfinite(e.rate) ||
        e.rate <= 0)
        fail(line, "rate must be a positive number, not '" + rate + "'");
    return e;
}
}  // namespace

std::vector<NoteRateEntry> loadNoteRates(const std::filesystem::path& contentDir) {
    std::ifstream in(contentDir / kFile);
    if (!in) throw std::runtime_error((contentDir / kFile).string() + ": cannot read");
    std::vector<NoteRateEntry> out;
    std::string line;
    int lineNo = 0;
    bool sawHeader = false;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (!sawHeader) {
            if (line != "note\trate") fail(lineNo, "header must be: note<TAB>rate");
            sawHeader = true;
            continue;
        }
        out.push_back(row(lineNo, line));
    }
    if (!sawHeader) fail(lineNo, "empty table (header must be: note<TAB>rate)");
    return out;
}

const std::vector<NoteRateEntry>& noteRates() {
    static const auto rates = loadNoteRates(dir());
    return rates;
}

}  // namespace tf::content
