#pragma once
// The game's content tables as the service reads them: tab-separated, '#' lines are comments, the
// first other line names the columns.
#include <string>
#include <vector>

namespace tf::server {

struct ContentTable {
    std::string path;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;  // each as wide as the header

    // The index of a named column; throws std::runtime_error naming the file when it has none.
    size_t column(const std::string& name) const;
};

// Throws std::runtime_error naming the file and line of anything it cannot read.
ContentTable readContentTable(const std::string& path);

}  // namespace tf::server
