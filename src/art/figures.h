#pragma once
// Small drawings shared between pictures (icons, pop-ups, warnings, menus). Each draws inside a
// 100 x 100 design box of the painter's current drawing space; place them with inBox().
#include "art/paint.h"

namespace tf::art::figures {

void coin(Painter& p);
void gem(Painter& p);
void heart(Painter& p);
void goldStar(Painter& p);
void padlock(Painter& p);
void trophy(Painter& p);
void clock(Painter& p);
void advertScreen(Painter& p);
void musicNote(Painter& p, const Fill& fill);
// A four-pointed twinkle centred on `centre` (drawing space), `size` from tip to tip.
void sparkle(Painter& p, Vec2 centre, float size, Color color);
// A glyph drawn in `fill` over a soft shadow so it reads on light and dark grounds alike.
void shadowed(Painter& p, const std::function<void(Painter&, const Fill&)>& glyph, const Fill& fill);

}  // namespace tf::art::figures
