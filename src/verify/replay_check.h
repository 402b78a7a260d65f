#pragma once
// The verdict on one claimed score: its replay, read as untrusted, played again headless against
// this build's content, and compared with the claim. Runs in a child process of the verifier, so
// that a replay that would stall or sink it only ends that child.
#include <string>

namespace tf::verify {

struct Claim {
    std::string song, mode;  // as the game sent them ("0", "classic")
    long long score = 0;
};

struct Verdict {
    bool accepted = false;
    std::string reason;  // why not
};

// `replay`: the file's bytes.
Verdict checkReplay(const Claim& claim, const std::string& replay);

}  // namespace tf::verify
