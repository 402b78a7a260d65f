#pragma once
// Names that come from outside (a track name, a file name) made fit to show in a label.
#include <string>
#include <string_view>

namespace tf::midi {

inline constexpr std::size_t kMaxTitleBytes = 48;

// Valid UTF-8 kept (Latin-1 bytes converted), control characters dropped, spaces folded,
// trimmed and cut to kMaxTitleBytes at a character boundary.
std::string cleanTitle(std::string_view raw);

}  // namespace tf::midi
