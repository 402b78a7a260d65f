#pragma once
// tilefall-verify --bench: records R three-minute runs of the song game, queues them as scores in
// a SQLite store of its own, and has W verifier processes work through them; prints
// "bench: name=verify workers=W runs=R runs_per_s=X p99_s=Y failures=F" (p99 of one score's
// verification, child process included; a failure is a genuine score not accepted).
#include <string>

namespace tf::verify {

int runBench(const std::string& self, int workers, int runs, const std::string& cacheDir);

}  // namespace tf::verify
