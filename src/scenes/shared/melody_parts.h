#pragma once
// What the melody-maker menu (scene 2) and the melody games (scenes 3 and 4) share: the
// instruments on offer, in menu order, with their pictures and effect colours.
#include <string>
#include <vector>

#include "content/tables.h"
#include "platform/core/math.h"

namespace tf::melody_scene {

struct Instrument {
    int content = 0;  // index into content::instruments(): its tone and preview clips
    int art = 0;      // picture "instrument.<art>" and game background "bg.melody.game.<art>"
    std::string name;
    int price = 0;
    content::Currency currency = content::Currency::Gold;
    int bonus = 1;
    Color sparks;  // the particles of a touched note
};

// Every instrument of the content table that has a picture, in table order; the menu's index
// into this list is NotaOlusturmaliMenuController::selectedValue.
const std::vector<Instrument>& instruments();

// The currency text the menu expects from an instrument's buttons.
const char* currencyText(content::Currency c);

// The name shown for an instrument ("music box" -> "Music Box").
std::string displayName(const std::string& name);

}  // namespace tf::melody_scene
