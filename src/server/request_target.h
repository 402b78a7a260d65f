#pragma once
// A request target ("/v1/leaderboard/around?statistic=Velvet-Lark&max=10") taken apart the way
// the Service wants it: the path and the query parameters, percent-decoded.
#include <map>
#include <string>
#include <string_view>

namespace tf::server {

struct RequestTarget {
    std::string path;
    std::multimap<std::string, std::string> query;
};

// Never fails: a broken escape is kept as it was written, and the Service refuses what it
// cannot use.
RequestTarget parseTarget(std::string_view target);

}  // namespace tf::server
