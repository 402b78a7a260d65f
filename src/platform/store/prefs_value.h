#pragma once
// What one preference key holds: an int or a string.
#include <string>
#include <utility>
#include <variant>

namespace tf {

using PrefsValue = std::variant<int, std::string>;
using PrefsRow = std::pair<std::string, PrefsValue>;

}  // namespace tf
