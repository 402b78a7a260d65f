// The song title on a row of the song list, the same for the built-in songs and the player's own.
#include <cstdlib>
#include <string>
#include <vector>

#include "scenes/shared/widgets.h"
#include "scenes/song_menu/song_menu_parts.h"

namespace tf::songmenu_scene {

namespace {

// Split at the space nearest the middle. The longest line of a built-in title ("the Mountain King")
// fits kTitleWidth at kTitleSize without shrinking.
std::vector<std::string> titleLines(const std::string& title) {
    constexpr std::size_t kOneLine = 17;
    if (title.size() <= kOneLine) return {title};
    const int middle = int(title.size() / 2);
    std::size_t best = std::string::npos;
    for (std::size_t i = 0; i < title.size(); ++i)
        if (title[i] == ' ' &&
            (best == std::string::npos || std::abs(int(i) - middle) < std::abs(int(best) - middle)))
            best = i;
    if (best == std::string::npos) return {title};
    return {title.substr(0, best), title.substr(best + 1)};
}

}  // namespace

bool songTitleLabels(Scene& scene, GameObject& row, const std::string& title) {
    const auto lines = titleLines(title);
    const bool twoLines = lines.size() > 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ui::Text& label =
            widgets::text(scene, &row, "Title", kLeft,
                          {kTitleLeft + kTitleWidth / 2, twoLines ? 26.f - 26.f * float(i) : 15.f},
                          {kTitleWidth, 32}, lines[i], kTitleSize, Color::white(), true);
        label.align = ui::Text::Align::Left;
    }
    return twoLines;
}

}  // namespace tf::songmenu_scene
