// Melody maker pictures: note-tile bodies (light, for the game to tint), the solfège buttons,
// the note row and the two note-icon backgrounds.
#include <string>

#include "art/catalog.h"
#include "art/figures.h"
#include "art/palette.h"
#include "art/registry.h"

namespace tf::art::detail {
namespace {

// Paints the melody game's tiles, buttons and panels straight in canvas units, and registers them
// by name. Shapes are built up from a base fill, then shine and outlines. Bodies and panels are
// marked with slice borders wide enough to hold their rounded corners, so a corner size and its
// border must be changed together. The buttons write a syllable, and draw a note when that does
// not succeed.
const char* const kSyllables[] = {"Do", "Re", "Mi", "Fa", "Sol", "La", "Si"};

// Greys rather than colours: the game multiplies the body by a note colour.
void noteBody(Painter& p, int size) {
    const Rect r{3, 3, 90, 90};
    p.fillRoundRect(r, 18,
                    Fill::linear({0, r.y}, {0, r.y + r.h}, Color::hex(0xFFFFFF), Color::hex(0xB9C0CE)));
    // The white fades to nothing at r.y + 38, exactly where this band ends, so its lower edge does
    // not show.
    p.fillRoundRect({r.x + 5, r.y + 4, r.w - 10, 34}, 14,
                    Fill::linear({0, r.y}, {0, r.y + 38}, withAlpha(palette::kWhite, 0.9f),
                                 withAlpha(palette::kWhite, 0)));
    p.strokeRoundRect(r, 18, 2, withAlpha(palette::kWhite, 0.95f));
    p.strokeRoundRect({r.x + 8, r.y + 8, r.w - 16, r.h - 16}, 12, 1.5f,
                      withAlpha(Color::hex(0x8A93A6), 0.5f));
    // The tests add up: size 0 has one inner ring, size 1 has two and size 2 has three, each
    // smaller and fainter than the last.
    if (size >= 1)
        p.strokeRoundRect({r.x + 14, r.y + 14, r.w - 28, r.h - 28}, 8, 1.5f,
                          withAlpha(Color::hex(0x8A93A6), 0.4f));
    if (size >= 2)
        p.strokeRoundRect({r.x + 20, r.y + 20, r.w - 40, r.h - 40}, 5, 1.5f,
                          withAlpha(Color::hex(0x8A93A6), 0.3f));
    p.fillRoundRect({r.x + 4, r.y + r.h - 14, r.w - 8, 10}, 8, withAlpha(Color::hex(0x6B7280), 0.25f));
}

void noteButton(Painter& p, int index) {
    // The index is not checked here or at the syllable below, so it must be from 0 to 6.
    const Color c = palette::kNotes[std::size_t(index)];
    const Vec2 centre{50, 48};
    p.setFeather(8);
    p.fillCircle({50, 54}, 42, withAlpha(Color::hex(0x000000), 0.5f));
    p.setFeather(1);
    p.glow(centre, 50, withAlpha(c, 0.35f));
    // The dark disc reaches y 90 and the bright one over it only 87, which leaves a lip of three
    // units at the bottom.
    p.fillCircle(centre, 42, darker(c, 0.45f));
    p.fillCircle({50, 46}, 41, Fill::linear({0, 6}, {0, 88}, lighter(c, 0.35f), darker(c, 0.15f)));
    p.fillEllipse(
        {50, 26}, {28, 15},
        Fill::linear({0, 11}, {0, 41}, withAlpha(palette::kWhite, 0.6f), withAlpha(palette::kWhite, 0.05f)));
    p.strokeCircle({50, 46}, 40, 2.5f, withAlpha(palette::kWhite, 0.85f));
    // Index 4 is Sol, the one syllable with three letters, so it gets a smaller size within the
    // same width limit.
    const bool wrote = p.text(kSyllables[index], {50, 48},
                              {.size = index == 4 ? 32 : 36,
                               .fill = palette::kWhite,
                               .maxWidth = 66,
                               .shadow = withAlpha(darker(c, 0.6f), 0.8f),
                               .shadowOffset = {0, 2}});
    // The 44 unit box at (28, 24) has its middle at (50, 46), the centre of the bright disc.
    if (!wrote) inBox(p, {28, 24}, 44, [](Painter& q) { figures::musicNote(q, palette::kWhite); });
}

void noteRow(Painter& p) {
    const Rect r{2, 2, 476, 92};
    p.fillRoundRect(r, 22,
                    Fill::linear({0, r.y}, {0, r.y + r.h}, withAlpha(Color::hex(0x1B2346), 0.9f),
                                 withAlpha(Color::hex(0x0C1128), 0.92f)));
    // Five lines from y 28 to 68, centred on y 48, the middle of the row.
    for (int i = 0; i < 5; ++i)
        p.fillRect({r.x + 20, 28 + i * 10.f, r.w - 40, 1.2f}, withAlpha(palette::kWhite, 0.08f));
    // The radius is 22 minus the inset of 3, so the shine's corners run parallel to the panel's.
    p.fillRoundRect({r.x + 3, r.y + 3, r.w - 6, 26}, 19, withAlpha(palette::kWhite, 0.05f));
    p.strokeRoundRect(r, 22, 1.5f, withAlpha(palette::kWhite, 0.18f));
}

void noteIconBackground(Painter& p, int variant) {
    const Rect r{4, 4, 472, 132};
    p.dropShadow(r, 28, {0, 4}, 10, withAlpha(Color::hex(0x000000), 0.5f));
    // 0 gives the dark panel with staff lines; any other value gives the purple one with dots.
    if (variant == 0) {
        p.fillRoundRect(r, 28,
                        Fill::linear({0, r.y}, {0, r.y + r.h}, Color::hex(0x121A3D), Color::hex(0x070B1E)));
        for (int i = 0; i < 5; ++i)
            p.fillRect({r.x + 24, 44 + i * 13.f, r.w - 48, 1.4f}, withAlpha(palette::kGoldLight, 0.10f));
        p.strokeRoundRect(r, 28, 1.5f, withAlpha(palette::kGold, 0.65f));
    } else {
        p.fillRoundRect(
            r, 28,
            Fill::linear({r.x, r.y}, {r.x + r.w, r.y + r.h}, Color::hex(0x3B0F6B), Color::hex(0x8A1F70)));
        // The remainder scatters the dots but gives the same pattern each time. Dots 1, 2 and 3
        // land at y 59, 96 and 37, with radii 2.6, 3.6 and 1.6.
        for (int i = 0; i < 16; ++i)
            p.fillCircle({r.x + 20 + i * 29.f, r.y + 18 + float((i * 37) % 96)}, 1.6f + (i % 3),
                         withAlpha(palette::kWhite, 0.10f));
        p.strokeRoundRect(r, 28, 1.5f, withAlpha(Color::hex(0xF5D0FE), 0.7f));
    }
    p.fillRoundRect({r.x + 4, r.y + 4, r.w - 8, 40}, 24,
                    Fill::linear({0, r.y}, {0, r.y + 44}, withAlpha(palette::kWhite, 0.12f),
                                 withAlpha(palette::kWhite, 0)));
}

}  // namespace

void addMelodyArt(Registry& r) {
    const char* const bodies[] = {"note.little", "note.mid", "note.big"};
    for (int i = 0; i < 3; ++i) {
        r.add(bodies[i], [i] {
            // The innermost ring of the biggest body starts at 23 and has a radius of 5, so its
            // corners end at 28, just within the border.
            return draw(96, 96, kWorldPixelsPerUnit, [i](Painter& p) { noteBody(p, i); }).sliced(28);
        });
    }
    for (int i = 0; i < 7; ++i) {
        r.add("note.button." + std::to_string(i),
              [i] { return draw(100, 100, kUiPixelsPerUnit, [i](Painter& p) { noteButton(p, i); }); });
    }
    // The corners end at 24, inside both borders. The staff lines begin and end within the 40 unit
    // sides, so only their plain middle lies between them.
    r.add("note.row", [] { return draw(480, 96, kUiPixelsPerUnit, noteRow).sliced(40, 30, 40, 30); });
    for (int i = 0; i < 2; ++i) {
        r.add("note.icon.bg." + std::to_string(i), [i] {
            return draw(480, 140, kUiPixelsPerUnit, [i](Painter& p) { noteIconBackground(p, i); }).sliced(44);
        });
    }
}

}  // namespace tf::art::detail
