/*
 * Reads the tab-separated content tables and turns each row into a typed entry. The Table
 * constructor takes in the whole file and checks the header and the field counts; map() then runs
 * a loader's row function, which sends each field through one of Table's checking converters. Rows
 * keep their line numbers so that a bad field can be reported where it stands. The first problem
 * throws, so a caller gets a complete table or none.
 */
#include "soundgen/content_tables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace tf::soundgen {
namespace {

class Table {
public:
    Table(const std::filesystem::path& contentDir, const std::string& fileName,
          const std::vector<std::string>& header)
        : dir_(contentDir), name_(fileName), columns_(header.size()) {
        std::ifstream in(dir_ / name_);
        if (!in) throw std::runtime_error((dir_ / name_).string() + ": cannot read");
        std::string line;
        int lineNo = 0;
        bool sawHeader = false;
        while (std::getline(in, line)) {
            ++lineNo;
            // Files with CRLF line ends leave a '\r' here, which would otherwise become part of
            // the last field.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Skipped lines have already been counted, so reported numbers match the file. A '#'
            // makes a comment only as the very first character.
            if (line.empty() || line[0] == '#') continue;
            auto fields = split(line);
            if (!sawHeader) {
                // Names and order must both match, because the loaders read fields by position.
                if (fields != header) fail(lineNo, "header must be: " + join(header));
                sawHeader = true;
                continue;
            }
            // This check keeps the loaders' f[0], f[1] and so on within range. An empty field
            // still counts as one.
            if (fields.size() != columns_)
                fail(lineNo, "expected " + std::to_string(columns_) + " tab-separated fields, found " +
                                 std::to_string(fields.size()));
            rows_.push_back({lineNo, std::move(fields)});
        }
        if (!sawHeader) fail(std::max(lineNo, 1), "empty table (header must be: " + join(header) + ")");
    }

    // Entries come out in file order. The row function gets the line number to pass on to the
    // converters.
    template <typename Entry>
    std::vector<Entry> map(const std::function<Entry(int line, const std::vector<std::string>&)>& row) const {
        std::vector<Entry> out;
        for (const auto& [line, fields] : rows_) out.push_back(row(line, fields));
        return out;
    }

    [[noreturn]] void fail(int line, const std::string& problem) const {
        throw std::runtime_error(name_ + ":" + std::to_string(line) + ": " + problem);
    }

    // from_chars skips no spaces, takes no '+' and stops at the first foreign character, so " 12",
    // "+12" and "12x" are refused. A value too large for int sets `ec`.
    int integer(int line, const std::string& field, const char* what, int lo, int hi) const {
        int v = 0;
        auto [p, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
        if (field.empty() || ec != std::errc() || p != field.data() + field.size() || v < lo || v > hi)
            fail(line, std::string(what) + " must be a whole number from " + std::to_string(lo) + " to " +
                           std::to_string(hi) + ", not '" + field + "'");
        return v;
    }

    // from_chars also reads "inf" and "nan", which is why the value must be finite. Zero passes
    // only where the caller allows it, as for a preview that starts at the beginning of a song.
    float positive(int line, const std::string& field, const char* what, bool zeroAllowed = false) const {
        double v = 0;
        auto [p, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
        if (field.empty() || ec != std::errc() || p != field.data() + field.size() || !std::isfinite(v) ||
            v < 0 || (v == 0 && !zeroAllowed))
            fail(line, std::string(what) + " must be a " + (zeroAllowed ? "non-negative" : "positive") +
                           " number, not '" + field + "'");
        return float(v);
    }

    Currency currency(int line, const std::string& field) const {
        if (field == "gold") return Currency::Gold;
        if (field == "dia") return Currency::Diamonds;
        fail(line, "currency must be 'gold' or 'dia', not '" + field + "'");
    }

    // The field is taken relative to the content folder, and a folder of that name does not pass
    // as a file.
    std::filesystem::path file(int line, const std::string& field) const {
        if (field.empty()) fail(line, "empty file name");
        auto path = dir_ / field;
        if (!std::filesystem::is_regular_file(path)) fail(line, "no such file: " + field);
        return path;
    }

    std::string text(int line, const std::string& field, const char* what) const {
        if (field.empty()) fail(line, std::string("empty ") + what);
        return field;
    }

private:
    // Gives one field more than there are tabs, empty ones included: "a<TAB><TAB>b" becomes "a",
    // "" and "b". For the last field `tab` is npos, and substr cuts the oversized length at the
    // end of the line.
    static std::vector<std::string> split(const std::string& line) {
        std::vector<std::string> out;
        size_t start = 0;
        while (true) {
            size_t tab = line.find('\t', start);
            out.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos) return out;
            start = tab + 1;
        }
    }
    static std::string join(const std::vector<std::string>& v) {
        std::string s;
        for (const auto& x : v) s += (s.empty() ? "" : "<TAB>") + x;
        return s;
    }

    std::filesystem::path dir_;
    std::string name_;
    size_t columns_;
    std::vector<std::pair<int, std::vector<std::string>>> rows_;
};

}  // namespace

// The indexes into `f` follow the header list, so a column moved there has to be moved in the row
// function too.
std::vector<SongEntry> loadSongs(const std::filesystem::path& contentDir) {
    Table t(contentDir, "songs.tsv",
            {"file", "title", "rpm", "price", "currency", "preview_start", "preview_seconds"});
    return t.map<SongEntry>([&](int line, const std::vector<std::string>& f) {
        SongEntry e;
        e.file = t.file(line, f[0]);
        e.title = t.text(line, f[1], "title");
        e.rpm = t.positive(line, f[2], "rpm");
        e.price = t.integer(line, f[3], "price", 0, 1000000000);
        e.currency = t.currency(line, f[4]);
        e.previewStart = t.positive(line, f[5], "preview_start", true);
        e.previewSeconds = t.positive(line, f[6], "preview_seconds");
        return e;
    });
}

std::vector<HitSoundEntry> loadHitSounds(const std::filesystem::path& contentDir) {
    Table t(contentDir, "hitsounds.tsv", {"file", "name"});
    return t.map<HitSoundEntry>([&](int line, const std::vector<std::string>& f) {
        // A braced list is evaluated from left to right, so a missing file is reported before an
        // empty name.
        return HitSoundEntry{t.file(line, f[0]), t.text(line, f[1], "name")};
    });
}

std::vector<InstrumentEntry> loadInstruments(const std::filesystem::path& contentDir) {
    Table t(contentDir, "instruments.tsv",
            {"name", "program", "key", "seconds", "price", "currency", "bonus", "preview"});
    return t.map<InstrumentEntry>([&](int line, const std::vector<std::string>& f) {
        InstrumentEntry e;
        e.name = t.text(line, f[0], "name");
        // Programs and keys are MIDI data values, which end at 127.
        e.program = t.integer(line, f[1], "program", 0, 127);
        e.key = t.integer(line, f[2], "key", 0, 127);
        e.seconds = t.positive(line, f[3], "seconds");
        e.price = t.integer(line, f[4], "price", 0, 1000000000);
        e.currency = t.currency(line, f[5]);
        e.bonus = t.integer(line, f[6], "bonus", 0, 1000000);
        e.preview = t.file(line, f[7]);
        return e;
    });
}

}  // namespace tf::soundgen
