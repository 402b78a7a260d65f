#include "bench/bench.h"

#include <iostream>

namespace tf::server {
int runBench(const std::vector<std::string>&) {
    std::cerr << "bench: not built yet\n";
    return 1;
}
}  // namespace tf::server
