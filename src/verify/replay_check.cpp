/*
 * Takes a claim through a chain of checks, where the first to fail returns its reason. The
 * replay's recorded song, mode and score are compared before it is played, so a mismatch costs no
 * run.
 */
#include "verify/replay_check.h"

#include "app/replay_run.h"
#include "replay/replay.h"
#include "replay/replay_setup.h"

namespace tf::verify {

Verdict checkReplay(const Claim& claim, const std::string& bytes) {
    std::string why;
    auto r = replay::decode(bytes, why);
    if (!r) return {false, why};
    why = replay::unplayableReason(*r);
    if (!why.empty()) return {false, "unknown content: " + why};
    // Song numbers are compared as text: song 4 matches "4" but not "04".
    if (r->choices.scene != 5 || std::to_string(r->choices.song) != claim.song ||
        replay::modeName(r->choices.mode) != claim.mode)
        return {false, "the replay is of another song or mode than the score claims"};
    if (r->claim.score != claim.score)
        return {false, "the replay ends with score " + std::to_string(r->claim.score) + ", not the " +
                           std::to_string(claim.score) + " claimed"};
    auto played = app::playReplayHeadless(*r, why);
    if (!played) return {false, why};
    // The recorded score already equals the claimed one, so matching the record here confirms the
    // claim too.
    if (!(*played == r->claim))
        return {false, "played again, the replay ends with score " + std::to_string(played->score) + ", " +
                           std::to_string(played->hits) + " hits and " + std::to_string(played->lives) +
                           " lives, not what it claims"};
    return {true, ""};
}

}  // namespace tf::verify
