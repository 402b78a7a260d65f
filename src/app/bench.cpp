#include "app/run.h"

#include <cstdio>

namespace tf::app {

int runBenchmark(const Options& o) {
    std::fprintf(stderr, "unknown benchmark %s\n", o.bench.c_str());
    return 2;
}

}  // namespace tf::app
