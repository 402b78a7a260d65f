/*
 * Score and stars sit under separate keys and are raised separately, so a song's best pair may
 * come from two different runs.
 */
#include "results/best_results.h"

#include <algorithm>

#include "platform/store/prefs.h"

namespace tf::results {

namespace {
std::string stem(int song, songmode::PlayMode mode) {
    return std::string("best.") + (mode == songmode::PlayMode::Song ? "song." : "classic.") +
           std::to_string(song);
}
}  // namespace

std::string bestScoreKey(int song, songmode::PlayMode mode) { return stem(song, mode) + ".score"; }
std::string bestStarsKey(int song, songmode::PlayMode mode) { return stem(song, mode) + ".stars"; }

SongResult bestResult(const Prefs& prefs, int song, songmode::PlayMode mode) {
    // Stored values are forced into range on reading: -5 points come back as 0, 7 stars as 3.
    return {std::max(0, prefs.getInt(bestScoreKey(song, mode))),
            std::clamp(prefs.getInt(bestStarsKey(song, mode)), 0, 3)};
}

bool keepBest(Prefs& prefs, int song, songmode::PlayMode mode, const SongResult& result) {
    const SongResult best = bestResult(prefs, song, mode);
    const bool newBest = result.score > best.score;
    // With 900 points and 1 star kept, a run of 800 and 3 stars passes here, raises the stars
    // alone and returns false.
    if (!newBest && result.stars <= best.stars) return false;
    auto batch = prefs.batch();
    if (newBest) prefs.setInt(bestScoreKey(song, mode), result.score);
    if (result.stars > best.stars) prefs.setInt(bestStarsKey(song, mode), std::clamp(result.stars, 0, 3));
    return newBest;
}

}  // namespace tf::results
