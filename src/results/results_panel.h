#pragma once
// The panel at the end of a SONG mode chart: the run's score, 0 to 3 stars, accuracy, the longest
// combo and the count of each judgment, with PLAY AGAIN, NEXT SONG and MENU (and WATCH, which the
// replays add). Showing it keeps the song's best result.
#include <array>

#include "platform/core/object.h"
#include "songmode/judgment.h"

namespace tf {
class LoadingController;
namespace ui {
class Image;
class Text;
}  // namespace ui
}  // namespace tf

namespace tf::results {

class ResultsPanel : public ComponentOf<ResultsPanel> {
public:
    GameObject* panel = nullptr;
    ui::Text* score = nullptr;
    ui::Text* best = nullptr;  // "BEST n", or "NEW BEST"
    std::array<ui::Image*, 3> stars{};
    ui::Text* accuracy = nullptr;
    ui::Text* combo = nullptr;
    std::array<ui::Text*, songmode::kJudgmentCount> counts{};  // PERFECT, GOOD, EARLY, LATE, MISS
    LoadingController* loading = nullptr;
    int song = 0;
    int gameScene = 5, menuScene = 1;  // build indices, given by the scene
    bool newBest = false;              // whether the run shown beat the song's best

    // Fills the panel from the run, keeps the best result, shows the panel and stops time.
    void Show(const songmode::RunTally& tally, int runScore);

    void OnClickPlayAgain();
    void OnClickNextSong();
    void OnClickMenu();

    // The song after `song` in the list that the player owns, or `song` itself when none is.
    static int nextOwnedSong(int song);

    void remap(const CloneMap& m) override;
};

}  // namespace tf::results
