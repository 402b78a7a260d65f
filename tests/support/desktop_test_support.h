#pragma once
// Shared by the desktop-control tests: the player's settings as the settings panel would leave
// them, and the column keys as the player presses them.
#include <array>
#include <string>

#include "backends/headless/headless_runner.h"
#include "platform/store/prefs.h"
#include "progress/settings.h"
#include "scenes/shared/game_field.h"

namespace tf::test {

inline void setCountIn(Prefs& store, bool on) {
    Settings s = Settings::load(store);
    s.countIn = on;
    s.save(store);
}

inline void bindColumnKeys(Prefs& store, std::array<std::string, 4> keys) {
    Settings s = Settings::load(store);
    s.columnKeys = std::move(keys);
    s.save(store);
}

// The default key of the column under a world x.
inline std::string keyOfColumnAt(float worldX) {
    static const char* const keys[] = {"D", "F", "J", "K"};
    for (int i = 0; i < game_field::kColumns; ++i)
        if (std::abs(worldX - game_field::columnX(i)) < game_field::kColumnWidth / 2) return keys[i];
    return "";
}

// Esc pressed and let go, then a frame for what it opened or closed.
inline void pressEscape(HeadlessRunner& runner) {
    runner.keyDown("Escape");
    runner.step();
    runner.keyUp("Escape");
    runner.step();
}

}  // namespace tf::test
