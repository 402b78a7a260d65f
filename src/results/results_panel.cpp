/*
 * Shows a finished run's figures and leads on from them. Show keeps the best, fills the texts and
 * stops game time; the buttons then leave through goTo, which sets time running and opens a scene.
 * The next song is handed over in SelectMusicController's static fields, which are written before
 * the scene is opened.
 */
#include "results/results_panel.h"

#include <cmath>
#include <string>
#include <vector>

#include "content/tables.h"
#include "platform/core/services.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"
#include "progress/keys.h"
#include "progress/loading_controller.h"
#include "progress/sound_manager.h"
#include "results/best_results.h"
#include "songmenu/my_songs.h"
#include "songmenu/select_music_controller.h"

namespace tf::results {

namespace {
constexpr float kClickVolume = 0.25f;
const Color kStarLit = Color::hex(0xFFD45A);
const Color kStarDark{0.35f, 0.38f, 0.5f, 0.55f};

void goTo(LoadingController* loading, int scene) {
    SoundManager::PlaySound(Sound::OnClick, kClickVolume);
    if (Time::timeScale() != 1) Time::setTimeScale(1);
    if (loading) loading->OpenScene(scene);
}

// The tile speed a tap on the song's row hands the game.
float speedOf(int song) {
    const auto& songs = content::songs();
    // Numbers past the built-in table are looked up among the player's own songs; one found in
    // neither gets the first song's speed.
    if (song < int(songs.size())) return songs[std::size_t(song)].rpm;
    if (auto mine = songmenu::mySongAt(prefs(), song)) return mine->rpm;
    return songs.front().rpm;
}
}  // namespace

void ResultsPanel::Show(const songmode::RunTally& tally, int runScore) {
    const SongResult result{runScore, tally.stars()};
    // Read before keepBest can overwrite it: a run of 700 against 900 shows BEST 900.
    const SongResult before = bestResult(prefs(), song, songmode::PlayMode::Song);
    newBest = keepBest(prefs(), song, songmode::PlayMode::Song, result);
    score->text = std::to_string(runScore);
    best->text = newBest ? "NEW BEST" : "BEST " + std::to_string(before.score);
    for (int i = 0; i < 3; ++i) stars[std::size_t(i)]->color = i < result.stars ? kStarLit : kStarDark;
    accuracy->text = std::to_string(int(std::lround(100 * tally.accuracy()))) + "%";
    combo->text = std::to_string(tally.longestCombo);
    for (int j = 0; j < songmode::kJudgmentCount; ++j)
        counts[std::size_t(j)]->text = std::to_string(tally.counts[std::size_t(j)]);
    // newBest is settled by now; SendNewBest::start reads it to decide whether to send the run.
    panel->setActive(true);
    Time::setTimeScale(0);
}

// Picks the first owned number above the given one, or wraps to the first: with 0, 2 and 5 owned,
// 2 leads to 5 and 5 to 0. With none owned the song stays the same.
int ResultsPanel::nextOwnedSong(int song) {
    std::vector<int> owned;
    for (int n = 0; n < int(content::songs().size()); ++n)
        if (prefs().getString(keys::med(n)) == keys::Acik) owned.push_back(n);
    for (const auto& mine : songmenu::mySongs(prefs())) owned.push_back(mine.song);
    for (int n : owned)
        if (n > song) return n;
    return owned.empty() ? song : owned.front();
}

void ResultsPanel::OnClickPlayAgain() { goTo(loading, gameScene); }

void ResultsPanel::OnClickNextSong() {
    const int next = nextOwnedSong(song);
    SelectMusicController::musicListValue = next;
    SelectMusicController::rpm = speedOf(next);
    goTo(loading, gameScene);
}

void ResultsPanel::OnClickMenu() { goTo(loading, menuScene); }

// Pointer fields have to be listed here, or a cloned panel would go on using the original's
// objects.
void ResultsPanel::remap(const CloneMap& m) {
    m(panel);
    m(score);
    m(best);
    for (auto*& s : stars) m(s);
    m(accuracy);
    m(combo);
    for (auto*& c : counts) m(c);
    m(loading);
}

}  // namespace tf::results
