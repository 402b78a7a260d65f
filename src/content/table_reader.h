#pragma once
// The reader behind every tab-separated content table (format in content/README.md): one header
// line exactly as given, blank lines and lines starting with '#' skipped, every row as many
// fields as the header. Problems are reported as "<file>:<line>: <problem>" so that whoever edits
// a table is sent straight to the line to fix.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/currency.h"
#include "platform/core/math.h"

namespace tf::content {

class TableReader {
public:
    using Fields = std::vector<std::string>;

    // Reads <contentDir>/<fileName> whole. Throws std::runtime_error "<path>: cannot read" when it
    // cannot be opened, and "<fileName>:<line>: <problem>" for a wrong or missing header or a row
    // with the wrong number of fields.
    TableReader(const std::filesystem::path& contentDir, std::string fileName, const Fields& header);

    // One entry per row, in file order; `parse` gets the row's line number for its own errors.
    template <typename Entry>
    std::vector<Entry> map(const std::function<Entry(int line, const Fields& fields)>& parse) const {
        std::vector<Entry> out;
        for (const auto& [line, fields] : rows_) out.push_back(parse(line, fields));
        return out;
    }

    // The number of the file's last line, for problems of the table as a whole.
    int lastLine() const { return lastLine_; }
    // Fails at the last line, saying that the table needs at least one `what`, when it has no rows.
    void requireRows(const char* what) const;

    // Throws std::runtime_error "<fileName>:<line>: <problem>".
    [[noreturn]] void fail(int line, const std::string& problem) const;

    // The field parsers: each returns the field's value, or fails naming `what` and the field.
    int integer(int line, const std::string& field, const char* what, int lo, int hi) const;
    // A number above 0 (or from 0, if allowed) and at most `max`: a value far beyond any sane one is
    // a typo that would otherwise reach the renderer or the physics.
    float positive(int line, const std::string& field, const char* what, float max,
                   bool zeroAllowed = false) const;
    Currency currency(int line, const std::string& field) const;
    // A path relative to the content folder, returned in full; the file must exist.
    std::filesystem::path file(int line, const std::string& field) const;
    // Any text but the empty one.
    std::string text(int line, const std::string& field, const char* what) const;
    // Exactly six hex digits, RRGGBB.
    Color hexColour(int line, const std::string& field, const char* what) const;

private:
    struct Row {
        int line;
        Fields fields;
    };

    std::filesystem::path dir_;
    std::string name_;
    std::vector<Row> rows_;
    int lastLine_ = 0;
};

}  // namespace tf::content
