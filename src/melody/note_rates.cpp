#include "melody/note_rates.h"

#include "content/table_reader.h"
#include "content/tables.h"

namespace tf::content {

namespace {
// Four octaves up; the notes of the melody maker need at most one.
constexpr float kMaxRate = 16;
}  // namespace

std::vector<NoteRateEntry> loadNoteRates(const std::filesystem::path& contentDir) {
    content::TableReader t(contentDir, "note_rates.tsv", {"note", "rate"});
    return t.map<NoteRateEntry>([&](int line, const content::TableReader::Fields& f) {
        return NoteRateEntry{t.text(line, f[0], "note name"), t.positive(line, f[1], "rate", kMaxRate)};
    });
}

const std::vector<NoteRateEntry>& noteRates() {
    static const auto rates = loadNoteRates(dir());
    return rates;
}

}  // namespace tf::content
