// The three reward birds of the song game: gold, silver and rainbow, round and friendly.
#include <string>

#include "art/catalog.h"
#include "art/figures.h"
#include "art/palette.h"
#include "art/registry.h"

namespace tf::art::detail {
namespace {

// Paints a round bird in one of three colourings and registers the results as bird.0 to bird.2.
// The registered function calls bird, which gets its colours from lookFor and then stacks plain
// shapes from back to front: glow, tail, crest, body, wing, face, feet. Only the colours and the
// closing sparkles depend on the kind; the shapes are shared. Outlines mostly come from painting a
// slightly larger shape in the outline colour first, so the order of the calls must be kept.
struct BirdLook {
    // The gradients carry coordinates in the bird's own box, so moving the body or wing means
    // moving these with it.
    Fill body, wing;
    Color belly;
    Color outline, halo;
};

// Kind 0 is gold, 1 is silver, and any other value gives the rainbow bird.
BirdLook lookFor(int kind) {
    switch (kind) {
        case 0:
            return {Fill::linear({30, 26}, {70, 92}, Color::hex(0xFFE27A), Color::hex(0xF29F05)),
                    Fill::linear({24, 50}, {56, 76}, Color::hex(0xF7B733), Color::hex(0xC77700)),
                    Color::hex(0xFFF3C4), Color::hex(0xA15C00), palette::kGold};
        case 1:
            return {Fill::linear({30, 26}, {70, 92}, Color::hex(0xF8FAFC), Color::hex(0x94A3B8)),
                    Fill::linear({24, 50}, {56, 76}, Color::hex(0xCBD5E1), Color::hex(0x64748B)),
                    Color::hex(0xFFFFFF), Color::hex(0x475569), Color::hex(0xE2E8F0)};
        default:
            return {Fill::linear({20, 24}, {80, 92},
                                 {{0, Color::hex(0xFF4D6D)},
                                  {0.2f, Color::hex(0xFF9F43)},
                                  {0.4f, Color::hex(0xFFD93D)},
                                  {0.6f, Color::hex(0x4ADE80)},
                                  {0.8f, Color::hex(0x38BDF8)},
                                  {1, Color::hex(0xA78BFA)}}),
                    Fill::linear(
                        {24, 76}, {56, 50},
                        {{0, Color::hex(0x6366F1)}, {0.5f, Color::hex(0xEC4899)}, {1, Color::hex(0xF59E0B)}}),
                    Color::hex(0xFFF7FB), Color::hex(0x6D28D9), Color::hex(0xF0ABFC)};
    }
}

void bird(Painter& p, int kind) {
    const BirdLook look = lookFor(kind);
    p.glow({50, 58}, 50, withAlpha(look.halo, 0.45f));
    // Tail feathers behind the body.
    const Vec2 tail[] = {{26, 58}, {4, 44}, {10, 56}, {2, 64}, {12, 68}, {6, 78}, {28, 70}};
    // The tail is painted before the body, whose disc then hides the roots of the feathers.
    p.fillPolygon(tail, look.wing);
    p.strokePolyline(tail, 2, withAlpha(look.outline, 0.6f), true);
    // Crest.
    p.fillEllipse({44, 26}, {5, 10}, look.wing, -25);
    p.fillEllipse({52, 24}, {4, 9}, look.wing, 10);
    // Body and belly.
    p.fillCircle({50, 58}, 33, look.outline);
    // A radius of 31 over the 33 disc leaves an outline 2 units wide all round.
    p.fillCircle({50, 58}, 31, look.body);
    p.fillEllipse({58, 70}, {20, 15}, withAlpha(look.belly, 0.9f), -10);
    p.fillEllipse({40, 40}, {13, 7}, withAlpha(palette::kWhite, 0.45f), -30);
    // Wing with two feather lines.
    p.fillEllipse({40, 64}, {19, 12}, look.outline, 25);
    // Smaller by 1.5 and raised by 1 against the dark ellipse, so the rim is thicker below and
    // reads as shade.
    p.fillEllipse({40, 63}, {17.5f, 10.5f}, look.wing, 25);
    p.arc({36, 56}, 14, 2, 40, 110, withAlpha(look.outline, 0.5f));
    p.arc({32, 60}, 14, 2, 40, 100, withAlpha(look.outline, 0.5f));
    // Face: eye with a catch-light, blush, beak.
    p.fillCircle({64, 47}, 8.5f, palette::kWhite);
    p.fillCircle({66, 48}, 5, Color::hex(0x111827));
    // Sits up and to the left of the pupil's centre, on top of it, so it has to come last of the
    // three eye circles.
    p.fillCircle({64.2f, 46}, 1.9f, palette::kWhite);
    p.fillEllipse({70, 60}, {6, 3.5f}, withAlpha(Color::hex(0xFF6B8A), 0.55f));
    const Vec2 beakTop[] = {{78, 50}, {95, 55}, {78, 56}};
    p.fillPolygon(beakTop, Color::hex(0xFF9F1C));
    // Shares the edge y = 56 with the upper half but ends 3 units shorter, so the upper beak
    // overhangs.
    const Vec2 beakBottom[] = {{78, 56}, {92, 56}, {78, 61}};
    p.fillPolygon(beakBottom, Color::hex(0xE07000));
    // Feet.
    p.line({46, 89}, {43, 96}, 3, Color::hex(0xE07000));
    p.line({58, 89}, {58, 96}, 3, Color::hex(0xE07000));
    // The rainbow bird gets two sparkles, gold one, and silver none.
    if (kind == 2) {
        figures::sparkle(p, {86, 22}, 16, palette::kWhite);
        figures::sparkle(p, {14, 30}, 11, Color::hex(0xFDE68A));
    } else if (kind == 0) {
        figures::sparkle(p, {84, 24}, 13, palette::kWhite);
    }
}

}  // namespace

void addBirdArt(Registry& r) {
    for (int i = 0; i < 3; ++i) {
        r.add("bird." + std::to_string(i), [i] {
            return draw(128, 128, kUiPixelsPerUnit, [i](Painter& p) {
                // The 120 box leaves a margin of 4 at each side, 2 above and 6 below in the 128
                // picture.
                inBox(p, {4, 2}, 120, [i](Painter& q) { bird(q, i); });
            });
        });
    }
}

}  // namespace tf::art::detail
