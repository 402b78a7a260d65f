// Warning pictures: an icon and a short message, one picture per warning reason.
#include <string>

#include "art/catalog.h"
#include "art/figures.h"
#include "art/palette.h"
#include "art/registry.h"

namespace tf::art::detail {
namespace {

// Paints the warning pictures, each a glow, an icon and a line of text on a canvas of one size.
// addWarningArt registers a drawer per id, and warning turns the id into a glow colour, an icon
// and a message. Ids without a case of their own, here 3 and 4, share the crossed circle and the
// message "Not available". Icons are placed around one common centre, and badges are offset from
// it.
constexpr int kW = 400, kH = 220;
constexpr Vec2 kIconCentre{200, 84};
constexpr float kIconSize = 112;

enum class Mark { Exclamation, Plus, None };

// A small round badge on the icon's shoulder.
void badge(Painter& p, Vec2 c, Color color, Mark mark) {
    p.setFeather(5);
    p.fillCircle({c.x, c.y + 2}, 17, withAlpha(Color::hex(0x000000), 0.45f));
    p.setFeather(1);
    p.fillCircle(c, 17,
                 Fill::linear({0, c.y - 17}, {0, c.y + 17}, lighter(color, 0.3f), darker(color, 0.2f)));
    // The ring spans radius 14.75 to 17.25 and so covers the rim of the disc.
    p.strokeCircle(c, 16, 2.5f, palette::kWhite);
    if (mark == Mark::Exclamation) {
        p.line({c.x, c.y - 9}, {c.x, c.y + 2}, 5, palette::kWhite);
        p.fillCircle({c.x, c.y + 9}, 2.8f, palette::kWhite);
    } else if (mark == Mark::Plus) {
        p.line({c.x, c.y - 9}, {c.x, c.y + 9}, 5, palette::kWhite);
        p.line({c.x - 9, c.y}, {c.x + 9, c.y}, 5, palette::kWhite);
    }
}

// Turns a centre into the top left corner that inBox takes: size 112 around (200, 84) starts at
// (144, 28).
void icon(Painter& p, void (*figure)(Painter&), Vec2 centre = kIconCentre, float size = kIconSize) {
    inBox(p, {centre.x - size / 2, centre.y - size / 2}, size, figure);
}

void unavailable(Painter& p) {
    const Vec2 c = kIconCentre;
    p.fillCircle(c, 46, withAlpha(Color::hex(0x1E293B), 0.9f));
    p.strokeCircle(c, 42, 9,
                   Fill::linear({0, c.y - 50}, {0, c.y + 50}, Color::hex(0xFB7185), Color::hex(0xBE123C)));
    // Each end is 29 across and 29 down from the centre, about 41 away, so the bar runs into the
    // ring, whose middle line is at 42.
    p.line({c.x - 29, c.y + 29}, {c.x + 29, c.y - 29}, 9, Color::hex(0xE11D48));
}

// musicNote also needs a fill, so it cannot be handed to icon, which accepts figures taking just a
// painter.
void noteIcon(Painter& p, Vec2 c, float size) {
    inBox(p, {c.x - size / 2, c.y - size / 2}, size, [](Painter& q) {
        figures::musicNote(q, Fill::linear({0, 10}, {0, 90}, Color::hex(0xA5F3FC), Color::hex(0x818CF8)));
    });
}

void emptySlot(Painter& p) {
    const Vec2 c = kIconCentre;
    // Twelve dashes of 18 degrees start 30 apart, leaving gaps of 12 and closing the circle at
    // 360.
    for (int i = 0; i < 12; ++i) p.arc(c, 48, 3, i * 30.f, i * 30.f + 18, withAlpha(palette::kWhite, 0.55f));
    noteIcon(p, c, 70);
}

void warning(Painter& p, int id) {
    p.glow(kIconCentre, 95,
           withAlpha(id == 0 ? palette::kGold : (id == 1 ? palette::kCyan : Color::hex(0xA78BFA)), 0.35f));
    // Holds for the default case; the other cases replace it.
    std::string message = "Not available";
    switch (id) {
        case 0:
            icon(p, figures::coin);
            badge(p, {kIconCentre.x + 42, kIconCentre.y - 38}, palette::kRed, Mark::Exclamation);
            message = "Not enough gold";
            break;
        case 1:
            icon(p, figures::gem);
            badge(p, {kIconCentre.x + 42, kIconCentre.y - 38}, palette::kRed, Mark::Exclamation);
            message = "Not enough diamonds";
            break;
        case 2:
            icon(p, figures::advertScreen, {kIconCentre.x - 8, kIconCentre.y}, 104);
            // Painted after the screen so that it overlaps its lower right corner. Both boxes end
            // at y 136: 84 + 52 and 110 + 26.
            icon(p, figures::clock, {kIconCentre.x + 44, kIconCentre.y + 26}, 52);
            message = "No advert ready yet";
            break;
        case 5:
            emptySlot(p);
            message = "No saved melody yet";
            break;
        case 6:
            noteIcon(p, kIconCentre, 100);
            // Sits closer in than the other badges because the note is drawn at 100 instead of
            // 112.
            badge(p, {kIconCentre.x + 40, kIconCentre.y - 34}, palette::kGreen, Mark::Plus);
            message = "Add some notes first";
            break;
        default:
            unavailable(p);
            break;
    }
    // The width limit of 372 leaves 14 free on each side of the 400 wide canvas.
    p.text(message, {200, 184},
           {.size = 30,
            .fill = palette::kWhite,
            .maxWidth = 372,
            .shadow = withAlpha(Color::hex(0x000000), 0.7f),
            .shadowOffset = {0, 2},
            .shadowBlur = 3});
}

}  // namespace

void addWarningArt(Registry& r) {
    // The upper bound is included, so the ids run from 0 to 6. A new case in warning beyond that
    // needs this bound raised.
    for (int i = 0; i <= 6; ++i) {
        r.add("warning." + std::to_string(i),
              [i] { return draw(kW, kH, kUiPixelsPerUnit, [i](Painter& p) { warning(p, i); }); });
    }
}

}  // namespace tf::art::detail
