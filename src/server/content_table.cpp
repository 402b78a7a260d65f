/*
 * Loads a whole tab-separated file into memory in one pass and finds its columns by name. The
 * first line that is neither blank nor a comment becomes the header, and a later row of another
 * width throws, so an index from column() fits any row of the same table.
 */
#include "content_table.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tf::server {

size_t ContentTable::column(const std::string& name) const {
    for (size_t i = 0; i < header.size(); ++i)
        if (header[i] == name) return i;
    throw std::runtime_error(path + ": no column " + name);
}

ContentTable readContentTable(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    ContentTable table{path, {}, {}};
    std::string line;
    bool header = true;
    // Skipped lines count too, so the number in an error is the line's place in the file.
    for (int number = 1; std::getline(in, line); ++number) {
        // Done before the blank test, so that a line holding only a carriage return is skipped as
        // well.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, '\t');) fields.push_back(f);
        if (header) {
            table.header = std::move(fields);
            header = false;
        } else if (fields.size() != table.header.size()) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": expected " +
                                     std::to_string(table.header.size()) + " tab-separated fields");
        } else {
            table.rows.push_back(std::move(fields));
        }
    }
    return table;
}

}  // namespace tf::server
