/*
 * Re-reads the saved best on each enable and recolours the stars by index: with 2 earned, stars 0
 * and 1 are lit; null slots are skipped.
 */
#include "results/song_stars.h"

#include "platform/core/services.h"
#include "platform/ui/ui.h"
#include "results/best_results.h"

namespace tf::results {

namespace {
const Color kLit = Color::hex(0xFFD45A);
const Color kDark{0.55f, 0.6f, 0.75f, 0.45f};
}  // namespace

void SongStars::onEnable() {
    const int earned = bestResult(prefs(), song, songmode::PlayMode::Song).stars;
    for (int i = 0; i < 3; ++i)
        if (stars[std::size_t(i)]) stars[std::size_t(i)]->color = i < earned ? kLit : kDark;
}

}  // namespace tf::results
