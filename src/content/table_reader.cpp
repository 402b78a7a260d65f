/*
 * Turns a tab-separated file into checked rows, then single fields into typed values. The
 * constructor reads everything at once, so later calls work from rows_ and not from the file. Rows
 * keep the line number they came from; a caller's parse function passes it back to the field
 * parsers, which end in fail() when a value is wrong. As fail() throws, the first problem ends the
 * load.
 */
#include "content/table_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <type_traits>

namespace tf::content {

namespace {

// Empty fields are kept, so columns never shift: "a", two tabs and "b" give "a", "" and "b". After
// the last tab, npos - start is longer than what is left, and substr stops at the end of the line.
TableReader::Fields split(const std::string& line) {
    TableReader::Fields out;
    size_t start = 0;
    while (true) {
        size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

std::string join(const TableReader::Fields& fields) {
    std::string s;
    for (const auto& f : fields) s += (s.empty() ? "" : "<TAB>") + f;
    return s;
}

// The whole field must be the number: "12abc" or " 12" is a typo, not 12.
template <typename Number>
bool parseWhole(const std::string& field, Number& value, int base = 10) {
    // from_chars skips no leading space and ignores the locale, so a decimal point reads the same
    // on every machine. It stops at the first character that does not fit; only a stop at the very
    // end counts as success. `base` matters for whole numbers only.
    std::from_chars_result r;
    if constexpr (std::is_integral_v<Number>)
        r = std::from_chars(field.data(), field.data() + field.size(), value, base);
    else
        r = std::from_chars(field.data(), field.data() + field.size(), value);
    return !field.empty() && r.ec == std::errc() && r.ptr == field.data() + field.size();
}

}  // namespace

TableReader::TableReader(const std::filesystem::path& contentDir, std::string fileName, const Fields& header)
    : dir_(contentDir), name_(std::move(fileName)) {
    std::ifstream in(dir_ / name_);
    if (!in) throw std::runtime_error((dir_ / name_).string() + ": cannot read");
    std::string line;
    bool sawHeader = false;
    while (std::getline(in, line)) {
        // Counted before anything is skipped, so the number matches what a text editor shows.
        ++lastLine_;
        // Tables edited on Windows keep working.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto fields = split(line);
        if (!sawHeader) {
            // fail() can be called from inside the constructor because name_ is already set by
            // then.
            if (fields != header) fail(lastLine_, "header must be: " + join(header));
            sawHeader = true;
            continue;
        }
        if (fields.size() != header.size())
            fail(lastLine_, "expected " + std::to_string(header.size()) + " tab-separated fields, found " +
                                std::to_string(fields.size()));
        rows_.push_back({lastLine_, std::move(fields)});
    }
    if (!sawHeader) fail(std::max(lastLine_, 1), "empty table (header must be: " + join(header) + ")");
}

void TableReader::fail(int line, const std::string& problem) const {
    throw std::runtime_error(name_ + ":" + std::to_string(line) + ": " + problem);
}

int TableReader::integer(int line, const std::string& field, const char* what, int lo, int hi) const {
    int v = 0;
    // Both bounds are allowed values. A number too big for an int already fails in parseWhole.
    if (!parseWhole(field, v) || v < lo || v > hi)
        fail(line, std::string(what) + " must be a whole number from " + std::to_string(lo) + " to " +
                       std::to_string(hi) + ", not '" + field + "'");
    return v;
}

float TableReader::positive(int line, const std::string& field, const char* what, float max,
                            bool zeroAllowed) const {
    // Read as a double so that the float conversion can be checked: 1e-50 is above 0 here but
    // becomes 0 as a float, and is refused even where zero is allowed. isfinite is needed because
    // from_chars accepts "inf" and "nan".
    double v = 0;
    // Checked again as a float: a number too small for one is no number to the game.
    const bool ok = parseWhole(field, v) && std::isfinite(v) && v >= 0 && (v > 0 || zeroAllowed) &&
                    v <= double(max) && (float(v) > 0 || v == 0);
    if (!ok) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", double(max));
        fail(line, std::string(what) + " must be a " + (zeroAllowed ? "number from 0" : "number above 0") +
                       " up to " + limit + ", not '" + field + "'");
    }
    return float(v);
}

void TableReader::requireRows(const char* what) const {
    if (rows_.empty())
        fail(std::max(lastLine_, 1), std::string("no ") + what + ": the table needs at least one row");
}

Currency TableReader::currency(int line, const std::string& field) const {
    if (field == "gold") return Currency::Gold;
    if (field == "dia") return Currency::Diamonds;
    // No return is needed after this: fail() is declared [[noreturn]].
    fail(line, "currency must be 'gold' or 'dia', not '" + field + "'");
}

std::filesystem::path TableReader::file(int line, const std::string& field) const {
    if (field.empty()) fail(line, "empty file name");
    auto path = dir_ / field;
    if (!std::filesystem::is_regular_file(path)) fail(line, "no such file: " + field);
    return path;
}

std::string TableReader::text(int line, const std::string& field, const char* what) const {
    if (field.empty()) fail(line, std::string("empty ") + what);
    return field;
}

Color TableReader::hexColour(int line, const std::string& field, const char* what) const {
    int rgb = 0;
    // from_chars takes a minus sign, so "-12345" has six characters and parses whole; the test for
    // a negative value refuses it. Six digits reach at most FFFFFF, which fits an int.
    if (field.size() != 6 || !parseWhole(field, rgb, 16) || rgb < 0)
        fail(line, std::string(what) + " must be a colour RRGGBB, not '" + field + "'");
    return Color::hex(unsigned(rgb));
}

}  // namespace tf::content
