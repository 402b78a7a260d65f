// SONG mode's results panel, on the song game's panel canvas: what the run scored and how it
// was played, and the ways on.
#include <string>

#include "platform/ui/ui.h"
#include "replay/board_place_line.h"
#include "replay/send_new_best.h"
#include "replay/watch_last_run.h"
#include "results/results_panel.h"
#include "scenes/shared/scenes.h"
#include "scenes/shared/song_board_panel.h"
#include "scenes/shared/widgets.h"
#include "scenes/song_game/song_game_parts.h"

namespace tf::song_game {

namespace {
const Color kSoftText = Color::hex(0xDCEBFF);
const Color kGoldText = Color::hex(0xFFE08A);
const Color kVioletTint = Color::hex(0x9D8CFF);

// A caption on the left and its value on the right of one line.
ui::Text& statLine(Scene& scene, GameObject& box, std::string name, float y, std::string caption) {
    // The caption is centred at -70 and 240 wide, the value at 120 and 140 wide, so they meet at x
    // = 50 without overlapping. Together they run from -190 to 190.
    auto& c = widgets::text(scene, &box, name + " Caption", {0.5f, 1}, {-70, y}, {240, 34},
                            std::move(caption), 24, kSoftText, true);
    c.align = ui::Text::Align::Left;
    auto& v = widgets::text(scene, &box, name, {0.5f, 1}, {120, y}, {140, 34}, "0", 28, Color::white(), true);
    v.align = ui::Text::Align::Right;
    return v;
}
}  // namespace

// Builds the panel from top to bottom, wiring each label and button to the ResultsPanel component
// as it goes. The labels hold placeholder text until that component fills them. boardButton is
// written only when the song has a board; otherwise it keeps the value the caller passed in, so
// the caller should start it at null.
results::ResultsPanel& buildResultsPanel(Scene& scene, GameObject* canvas, LoadingController& loading,
                                         int song, ui::Button*& boardButton) {
    GameObject& panel = widgets::modalPanel(scene, canvas, "Results Panel", {470, 820}, "SONG COMPLETE");
    GameObject& box = widgets::panelBox(panel);
    auto& r = panel.add<results::ResultsPanel>();
    r.panel = &panel;
    r.loading = &loading;
    r.song = song;
    r.gameScene = kSongGameScene;
    r.menuScene = kSongMenuScene;

    widgets::text(scene, &box, "Results Score Caption", {0.5f, 1}, {0, -100}, {300, 32}, "SCORE", 24,
                  kSoftText, true);
    r.score = &widgets::text(scene, &box, "Results Score", {0.5f, 1}, {0, -150}, {360, 70}, "0", 60,
                             Color::white(), true);
    r.best = &widgets::text(scene, &box, "Results Best", {0.5f, 1}, {0, -200}, {300, 34}, "BEST 0", 24,
                            kGoldText, true);
    // The stars are centred at x = -84, 0 and 84; at 70 wide, that leaves 14 between neighbours.
    // The index here is the one used in r.stars, so the leftmost star is number 0.
    for (int i = 0; i < 3; ++i) {
        auto& star = widgets::image(scene, &box, "Star " + std::to_string(i + 1), {0.5f, 1},
                                    {-84.0f + 84.0f * float(i), -262}, {70, 70}, "star.icon");
        star.preserveAspect = true;
        r.stars[std::size_t(i)] = &star;
    }
    // The place line starts empty. Its component is made before the sender because the sender is
    // given a pointer to it as well as to the results.
    auto& place = panel.add<replay::BoardPlaceLine>();
    place.line = &widgets::text(scene, &box, "Results Board Place", {0.5f, 1}, {0, -306}, {440, 22}, "", 17,
                                kSoftText, true);
    auto& sender = panel.add<replay::SendNewBest>();
    sender.results = &r;
    sender.place = &place;
    r.accuracy = &statLine(scene, box, "Accuracy", -330, "ACCURACY");
    r.combo = &statLine(scene, box, "Longest Combo", -368, "LONGEST COMBO");
    // The captions must stand in the order of the judgment values, since j picks both the caption
    // and the slot in r.counts. If kJudgmentCount grows, add a caption here too: a missing one
    // would be a null pointer passed to std::string.
    const char* names[songmode::kJudgmentCount] = {"PERFECT", "GOOD", "EARLY", "LATE", "MISS"};
    for (int j = 0; j < songmode::kJudgmentCount; ++j) {
        // Columns of 86 at x = -172, -86, 0, 86 and 172, touching each other and spanning -215 to
        // 215 in a panel 470 wide.
        const float x = -172.0f + 86.0f * float(j);
        widgets::text(scene, &box, std::string(names[j]) + " Caption", {0.5f, 1}, {x, -418}, {86, 26},
                      names[j], 16, kSoftText, true);
        r.counts[std::size_t(j)] = &widgets::text(scene, &box, std::string(names[j]) + " Count", {0.5f, 1},
                                                  {x, -450}, {86, 34}, "0", 26, Color::white(), true);
    }
    ui::Button& again = widgets::button(scene, &box, "Results Play Again", {0.5f, 1}, {0, -534}, {390, 84},
                                        "PLAY AGAIN", "ui.button.cyan", "restart.icon");
    again.onClick.bind(&r, &results::ResultsPanel::OnClickPlayAgain);
    ui::Button& next = widgets::button(scene, &box, "Results Next Song", {0.5f, 1}, {0, -630}, {390, 84},
                                       "NEXT SONG", "ui.button", "play.icon", kVioletTint);
    next.onClick.bind(&r, &results::ResultsPanel::OnClickNextSong);
    // A player's own song has no board to open.
    const int row = widgets::hasSongBoard(song) ? 3 : 2;
    // The row count is passed to each button of this line, so MENU and WATCH are laid out for two
    // or three places and BOARD can take the third.
    ui::Button& menu =
        widgets::rowButton(scene, &box, "Results Menu", 0, row, -722, "MENU", "ui.button.grey");
    ui::Button& watch =
        widgets::rowButton(scene, &box, "Results Watch", 1, row, -722, "WATCH", "ui.button", kVioletTint);
    // The watcher sits on the panel and is given the panel as well. It has to exist before the
    // WATCH button can be bound to it.
    auto& watcher = panel.add<replay::WatchLastRun>();
    watcher.panel = &panel;
    watch.onClick.bind(&watcher, &replay::WatchLastRun::OnClickWatch);
    menu.onClick.bind(&r, &results::ResultsPanel::OnClickMenu);
    // Ties the panel's back action to MENU, so both leave in the same way.
    widgets::backButton(panel, menu);
    // No click is bound here: the button goes back through the reference for the caller to wire.
    if (row == 3)
        boardButton =
            &widgets::rowButton(scene, &box, "Results Board", 2, row, -722, "BOARD", "ui.button.gold");
    return r;
}

}  // namespace tf::song_game
