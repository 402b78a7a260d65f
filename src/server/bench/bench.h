#pragma once
#include <string>
#include <vector>

namespace tf::server {
// tilefall-server --bench: seeds players, drives simulated players over loopback HTTP, and
// compares the around-player reads with redis-benchmark. Returns the process exit code.
int runBench(const std::vector<std::string>& args);
}  // namespace tf::server
