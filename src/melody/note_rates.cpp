#include "melody/note_rates.h"

#include "content/tables.h"
#include "content/table_reader.h"

namespace tf::content {

std::vector<NoteRateEntry> loadNoteRates(const std::filesystem::path& contentDir) {
    content::TableReader t(contentDir, "note_rates.tsv", {"note", "rate"});
    return t.map<NoteRateEntry>([&](int line, const content::TableReader::Fields& f) {
        return NoteRateEntry{t.text(line, f[0], "note name"), t.positive(line, f[1], "rate")};
    });
}

const std::vector<NoteRateEntry>& noteRates() {
    static const auto rates = loadNoteRates(dir());
    return rates;
}

}  // namespace tf::content
