#pragma once
// What a replay was played against: the rules of this build and the bytes of the content that
// decide a run (the tables, and the song's notes for the song game). Two builds whose identities
// differ may play the same input differently, so a replay only plays where its identity matches.
#include <cstdint>
#include <optional>

namespace tf::replay {

// Bumped whenever a change to the game would play recorded input differently.
inline constexpr int kRulesVersion = 1;

// For the song game (scene 5) of a built-in song, or the scored melody game (scene 3); nullopt for
// anything else (the player's own songs live only on their machine).
std::optional<std::uint64_t> contentIdentity(int scene, int song);

}  // namespace tf::replay
