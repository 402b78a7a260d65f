#pragma once
// The best result of each song in each way to play, kept in the preference store under
// "best.<mode>.<song>.score" and "best.<mode>.<song>.stars" (mode "song" or "classic").
#include <string>

#include "songmode/play_mode.h"

namespace tf {
class Prefs;
}

namespace tf::results {

struct SongResult {
    int score = 0;
    int stars = 0;  // 0..3
};

std::string bestScoreKey(int song, songmode::PlayMode mode);
std::string bestStarsKey(int song, songmode::PlayMode mode);

// Zeros for a song never finished in that mode.
SongResult bestResult(const Prefs& prefs, int song, songmode::PlayMode mode);
// Keeps the higher score and, apart from it, the most stars, in one batch. Returns whether the
// score is a new best.
bool keepBest(Prefs& prefs, int song, songmode::PlayMode mode, const SongResult& result);

}  // namespace tf::results
