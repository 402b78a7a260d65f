#pragma once
#include <string>
#include <vector>

namespace tf::server {
// tilefall-server --crowd-bench: a real tilefall-server process, a few players reading the
// board around them, and in alternate rounds a crowd of idle keep-alive connections and
// connections trickling their headers in. Compares the players' p99 with and without the crowd.
// Returns the process exit code.
int runCrowdBench(const std::vector<std::string>& args);
}  // namespace tf::server
