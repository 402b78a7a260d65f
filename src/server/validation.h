#pragma once
// The rules for what players send, with messages a player can read.
#include <optional>
#include <string>

namespace tf::server {

bool validCustomId(const std::string& id);  // 16 to 100 of [A-Za-z0-9_-]

// The name as it will be kept (surrounding blanks trimmed), or the reason it is refused.
struct NameCheck {
    std::optional<std::string> name;
    std::string refusal;
};
NameCheck checkDisplayName(const std::string& typed);

bool validUtf8(const std::string& s);

}  // namespace tf::server
