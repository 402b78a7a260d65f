// Icons: currency and status pictures in colour, and white control glyphs that tints colour.
#include <cmath>

#include "art/catalog.h"
#include "art/figures.h"
#include "art/palette.h"
#include "art/registry.h"

namespace tf::art {
namespace figures {

// Paints icons from figures drawn on a 100-unit square, which inBox scales to the size a picture
// needs. addIconArt registers them by two routes: colourIcon paints a dark halo and then a figure
// in its own colours, while glyphIcon sends a one-fill shape through shadowed, which runs it once
// as a blurred shadow and once in white. Some glyphs cut holes by switching the Painter to Erase,
// and they must switch back to Over because that state outlasts them. The figures also serve other
// art, such as the reward pop-ups.
void coin(Painter& p) {
    const Vec2 c{50, 50};
    p.fillCircle({50, 53}, 44, withAlpha(palette::kGoldDeep, 0.9f));  // the coin's edge, seen below
    // The gradient starts up and left of the coin's centre, which puts the highlight there; its
    // radius of 62 nearly reaches the far rim, 20 + 44 = 64 away.
    p.fillCircle(c, 44,
                 Fill::radial({38, 34}, 62,
                              {{0, palette::kGoldLight}, {0.55f, palette::kGold}, {1, palette::kGoldDeep}}));
    p.strokeCircle(c, 42.5f, 3, withAlpha(Color::hex(0xFFF4CC), 0.85f));
    p.strokeCircle(c, 32, 3, withAlpha(palette::kGoldDeep, 0.55f));
    const auto star = starPoints({50, 52}, 19, 8, 5);
    p.fillPolygon(star, withAlpha(palette::kGoldDeep, 0.6f));
    p.fillPolygon(starPoints({50, 50}, 19, 8, 5),
                  Fill::linear({0, 32}, {0, 70}, Color::hex(0xFFF7D6), palette::kGold));
    p.arc(c, 36, 5, 200, 250, withAlpha(palette::kWhite, 0.55f));
}

void gem(Painter& p) {
    const Color light = Color::hex(0xBFF6FF), mid = Color::hex(0x38D6F5), deep = Color::hex(0x1479C9),
                night = Color::hex(0x0B4C8C);
    // The facets share these corner points, so neighbours meet edge to edge, and moving one corner
    // here moves the facets that touch it. The left and right points mirror about x = 50.
    const Vec2 tl{14, 34}, tr{86, 34}, ctl{31, 14}, ctr{69, 14}, il{38, 34}, ir{62, 34}, bottom{50, 92};
    const Vec2 crown[] = {tl, ctl, ctr, tr};
    // The crown is filled whole before its parts, because its right-hand corner gets no polygon of
    // its own and keeps this mid tone.
    p.fillPolygon(crown, mid);
    const Vec2 table[] = {il, ctl, ctr, ir};
    p.fillPolygon(table, light);
    const Vec2 leftCrown[] = {tl, ctl, il};
    p.fillPolygon(leftCrown, lighter(mid, 0.35f));
    const Vec2 pavilionLeft[] = {tl, il, bottom};
    p.fillPolygon(pavilionLeft, mid);
    const Vec2 pavilionMid[] = {il, ir, bottom};
    p.fillPolygon(pavilionMid, deep);
    const Vec2 pavilionRight[] = {ir, tr, bottom};
    p.fillPolygon(pavilionRight, night);
    const Vec2 outline[] = {tl, ctl, ctr, tr, bottom};
    p.strokePolyline(outline, 3, withAlpha(Color::hex(0xE6FCFF), 0.9f), true);
    p.line(tl, tr, 1.5f, withAlpha(palette::kWhite, 0.6f));
    sparkle(p, {70, 22}, 20, palette::kWhite);
}

void heart(Painter& p) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 72; ++i) {
        const float t = i * 2 * 3.14159265f / 72;
        // The exponent has to stay a whole odd number: it keeps the sign of a negative sine, which
        // draws the left half. A fractional one would give NaN there.
        const float x = 16 * std::pow(std::sin(t), 3.f);
        const float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        // The curve's y points up and the canvas's down, hence the minus. At t = pi, y is -17 and
        // lands at 46 + 45.05 = 91.05, the tip; at t = 0, y is 5 and lands at 32.75, the notch.
        pts.push_back({50 + x * 2.65f, 46 - y * 2.65f});
    }
    p.fillPolygon(pts, Fill::linear({30, 14}, {70, 90}, Color::hex(0xFF7A93), Color::hex(0xD6163D)));
    p.strokePolyline(pts, 2.5f, withAlpha(Color::hex(0xFFC2CF), 0.8f), true);
    p.fillEllipse({33, 30}, {10, 6}, withAlpha(palette::kWhite, 0.55f), -35);
}

void goldStar(Painter& p) {
    // A copy 3 units lower, drawn first, leaves a dark rim under the star's lower edges.
    const auto outer = starPoints({50, 53}, 46, 20, 5);
    p.fillPolygon(outer, palette::kGoldDeep);
    const auto star = starPoints({50, 50}, 46, 20, 5);
    p.fillPolygon(
        star, Fill::linear({0, 6}, {0, 90},
                           {{0, Color::hex(0xFFF6C7)}, {0.5f, palette::kGold}, {1, Color::hex(0xE0900F)}}));
    p.strokePolyline(star, 2.5f, withAlpha(Color::hex(0xFFF8DC), 0.9f), true);
    const auto inner = starPoints({50, 50}, 22, 10, 5);
    p.fillPolygon(inner, withAlpha(palette::kWhite, 0.25f));
}

void padlock(Painter& p) {
    // Angles grow clockwise from the right, so 180 to 360 is the upper half. It ends at (31, 44)
    // and (69, 44), where the two legs take over; the body is painted later to cover their feet.
    p.arc({50, 44}, 19, 9, 180, 360,
          Fill::linear({0, 20}, {0, 50}, Color::hex(0xE8EDF5), Color::hex(0x8A94A8)));
    p.line({31, 44}, {31, 52}, 9, Color::hex(0x9AA4B6));
    p.line({69, 44}, {69, 52}, 9, Color::hex(0x9AA4B6));
    p.fillRoundRect({20, 46, 60, 44}, 10, palette::kGoldDeep);
    p.fillRoundRect({20, 44, 60, 44}, 10,
                    Fill::linear({0, 44}, {0, 88}, palette::kGoldLight, Color::hex(0xE49B12)));
    p.strokeRoundRect({21, 45, 58, 42}, 9, 2, withAlpha(palette::kWhite, 0.6f));
    p.fillCircle({50, 61}, 6.5f, Color::hex(0x5B3A06));
    const Vec2 slot[] = {{46, 62}, {54, 62}, {52.5f, 76}, {47.5f, 76}};
    p.fillPolygon(slot, Color::hex(0x5B3A06));
}

void trophy(Painter& p) {
    const Fill gold = Fill::linear(
        {24, 0}, {76, 0}, {{0, palette::kGoldLight}, {0.45f, palette::kGold}, {1, palette::kGoldDeep}});
    p.arc({26, 34}, 12, 6, 90, 270, palette::kGoldDeep);
    // The end is written as 450 rather than 90 so that it stays above the start and the arc sweeps
    // the right half.
    p.arc({74, 34}, 12, 6, 270, 450, palette::kGoldDeep);
    // Two rim corners, then a half ellipse from (76, 30) through (50, 58) to (24, 30). The loop
    // includes 12 so that the last point reaches the left side.
    std::vector<Vec2> cup{{24, 16}, {76, 16}};
    for (int i = 0; i <= 12; ++i) {
        const float a = i * 3.14159265f / 12;
        cup.push_back({50 + 26 * std::cos(a), 30 + 28 * std::sin(a)});
    }
    p.fillPolygon(cup, gold);
    p.strokePolyline(cup, 2, withAlpha(Color::hex(0xFFF4CC), 0.8f), true);
    p.fillRect({45, 56, 10, 16}, palette::kGoldDeep);
    p.fillRoundRect({30, 72, 40, 14}, 4, gold);
    p.fillRoundRect({36, 86, 28, 6}, 3, palette::kGoldDeep);
    const auto star = starPoints({50, 34}, 11, 5, 5);
    p.fillPolygon(star, withAlpha(palette::kWhite, 0.85f));
}

void clock(Painter& p) {
    p.fillCircle({50, 50}, 42, Fill::linear({0, 8}, {0, 92}, palette::kWhite, Color::hex(0xC9D3E6)));
    p.strokeCircle({50, 50}, 40, 6, palette::kCyanDeep);
    for (int i = 0; i < 12; ++i) {
        const float a = i * 3.14159265f / 6;
        const Vec2 d{std::cos(a), std::sin(a)};
        // Ticks run inwards from 29; at every third hour they stop at 22 instead of 25, which
        // makes them 7 units long against 4.
        p.line(Vec2{50, 50} + d * 29, Vec2{50, 50} + d * (i % 3 == 0 ? 22.f : 25.f), 3, Color::hex(0x334155));
    }
    p.line({50, 50}, {50, 28}, 5, Color::hex(0x1E293B));
    p.line({50, 50}, {65, 58}, 4, Color::hex(0x1E293B));
    p.fillCircle({50, 50}, 4.5f, palette::kRed);
}

void advertScreen(Painter& p) {
    p.line({50, 28}, {34, 10}, 4, Color::hex(0xC4B5FD));
    p.line({50, 28}, {66, 10}, 4, Color::hex(0xC4B5FD));
    p.fillCircle({34, 10}, 4.5f, Color::hex(0xF0ABFC));
    p.fillCircle({66, 10}, 4.5f, Color::hex(0xF0ABFC));
    p.fillRoundRect({10, 28, 80, 60}, 14,
                    Fill::linear({10, 28}, {90, 88}, Color::hex(0xA855F7), Color::hex(0xEC4899)));
    p.strokeRoundRect({11, 29, 78, 58}, 13, 2, withAlpha(palette::kWhite, 0.55f));
    p.fillRoundRect({18, 36, 52, 44}, 8,
                    Fill::linear({0, 36}, {0, 80}, Color::hex(0x312E81), Color::hex(0x0F0A2E)));
    const Vec2 play[] = {{37, 47}, {37, 69}, {55, 58}};
    p.fillPolygon(play, palette::kWhite);
    p.strokePolyline(play, 3, palette::kWhite, true);
    p.fillCircle({80, 44}, 4, withAlpha(palette::kWhite, 0.85f));
    p.fillCircle({80, 56}, 4, withAlpha(palette::kWhite, 0.6f));
    p.fillRoundRect({20, 40, 30, 6}, 3, withAlpha(palette::kWhite, 0.15f));
}

void musicNote(Painter& p, const Fill& fill) {
    p.fillEllipse({38, 74}, {17, 12}, fill, -25);
    p.line({52.5f, 72}, {52.5f, 14}, 7, fill);
    // The flag is one outline: down its outer curve to (76, 64), then back along the inner one.
    // The + 1 below skips that shared tip, which would otherwise appear twice.
    std::vector<Vec2> flag = bezier({49, 11}, {54, 30}, {82, 30}, {76, 64}, 14);
    const auto back = bezier({76, 64}, {74, 46}, {62, 40}, {56, 40}, 10);
    flag.insert(flag.end(), back.begin() + 1, back.end());
    p.fillPolygon(flag, fill);
}

// Size is the full span from point to point, in whatever units the painter is using, so gem's
// sparkle scales with its box. For size 18 the points reach 9 from the centre and the waist
// corners lie 2 out on each axis.
void sparkle(Painter& p, Vec2 c, float size, Color color) {
    const float h = size / 2, w = size / 9;
    const Vec2 pts[] = {{c.x, c.y - h}, {c.x + w, c.y - w}, {c.x + h, c.y}, {c.x + w, c.y + w},
                        {c.x, c.y + h}, {c.x - w, c.y + w}, {c.x - h, c.y}, {c.x - w, c.y - w}};
    p.glow(c, size * 0.6f, withAlpha(color, 0.35f * color.a));
    p.fillPolygon(pts, color);
}

// Paints the glyph twice, so the glyph must draw the same shape each time and take its colour from
// the fill it gets. Offset and opacity return to the caller's values, but feather ends at 1
// whatever it was before.
void shadowed(Painter& p, const std::function<void(Painter&, const Fill&)>& glyph, const Fill& fill) {
    const Vec2 keep = p.offset();
    const float keepOpacity = p.opacity();
    // The offset is in canvas pixels while 3 is in figure units, so it needs scaling: in an
    // 80-pixel icon, scale 0.8 drops the shadow by 2.4.
    p.setTransform(keep + Vec2{0, 3 * p.scale()}, p.scale());
    p.setFeather(std::max(1.f, 6 * p.scale()));
    p.setOpacity(keepOpacity * 0.45f);
    glyph(p, Color::hex(0x020617));
    p.setFeather(1);
    p.setOpacity(keepOpacity);
    p.setTransform(keep, p.scale());
    glyph(p, fill);
}

}  // namespace figures

namespace detail {
namespace {

using Glyph = void (*)(Painter&, const Fill&);

void pauseGlyph(Painter& p, const Fill& f) {
    p.fillRoundRect({26, 20, 16, 60}, 6, f);
    p.fillRoundRect({58, 20, 16, 60}, 6, f);
}

void playGlyph(Painter& p, const Fill& f) {
    const Vec2 tri[] = {{34, 22}, {34, 78}, {80, 50}};
    p.fillPolygon(tri, f);
    p.strokePolyline(tri, 10, f, true);
}

void homeGlyph(Painter& p, const Fill& f) {
    const Vec2 roof[] = {{50, 14}, {88, 48}, {80, 54}, {50, 28}, {20, 54}, {12, 48}};
    p.fillPolygon(roof, f);
    p.strokePolyline(roof, 4, f, true);
    const Vec2 house[] = {{24, 48}, {50, 26}, {76, 48}, {76, 86}, {24, 86}};
    p.fillPolygon(house, f);
    p.fillRect({64, 18, 9, 20}, f);
    // Erase removes what is already on the canvas, the shadow included, so the doorway is cut
    // after the walls are filled. White only supplies full coverage and doesn't show.
    p.setBlend(Blend::Erase);
    p.fillRoundRect({42, 60, 16, 26}, 4, Color::white());
    p.setBlend(Blend::Over);
}

void restartGlyph(Painter& p, const Fill& f) {
    // The ring leaves a 70-degree gap at the top, and the arrowhead sits over its -40 end, near
    // (71, 34).
    p.arc({50, 52}, 28, 11, -40, 250, f);
    const auto head = rotated({{62, 10}, {86, 28}, {58, 40}}, {70, 26}, 5);
    p.fillPolygon(head, f);
    p.strokePolyline(head, 4, f, true);
}

// Shared by both speaker glyphs, so the body doesn't shift when one icon replaces the other.
void speakerBody(Painter& p, const Fill& f) {
    const Vec2 body[] = {{12, 38}, {30, 38}, {52, 18}, {52, 82}, {30, 62}, {12, 62}};
    p.fillPolygon(body, f);
    p.strokePolyline(body, 5, f, true);
}

void speakerOnGlyph(Painter& p, const Fill& f) {
    speakerBody(p, f);
    p.arc({52, 50}, 16, 7, -50, 50, f);
    p.arc({52, 50}, 31, 7, -50, 50, f);
}

void speakerOffGlyph(Painter& p, const Fill& f) {
    speakerBody(p, f);
    p.line({64, 36}, {88, 64}, 8, f);
    p.line({88, 36}, {64, 64}, 8, f);
}

void checkGlyph(Painter& p, const Fill& f) {
    const Vec2 tick[] = {{20, 52}, {42, 74}, {82, 28}};
    p.strokePolyline(tick, 14, f, false);
}

void arrowLeftGlyph(Painter& p, const Fill& f) {
    const Vec2 chevron[] = {{62, 18}, {30, 50}, {62, 82}};
    p.strokePolyline(chevron, 14, f, false);
}

void arrowRightGlyph(Painter& p, const Fill& f) {
    // This is the left chevron with each x replaced by 100 - x; change the two together to keep
    // them a matching pair.
    const Vec2 chevron[] = {{38, 18}, {70, 50}, {38, 82}};
    p.strokePolyline(chevron, 14, f, false);
}

void plusGlyph(Painter& p, const Fill& f) {
    p.line({50, 18}, {50, 82}, 14, f);
    p.line({18, 50}, {82, 50}, 14, f);
}

// A cog wheel: eight teeth round a ring.
void gearGlyph(Painter& p, const Fill& f) {
    const Vec2 c{50, 50};
    for (int i = 0; i < 8; ++i) {
        const float a = float(i) * 3.14159265f / 4, ca = std::cos(a), sa = std::sin(a);
        // Turns a point given along and across a spoke into canvas coordinates. For i = 0, at(40,
        // -7) is (90, 43); a quarter turn on, at i = 2, it is (57, 90).
        auto at = [&](float along, float across) {
            return Vec2{c.x + ca * along - sa * across, c.y + sa * along + ca * across};
        };
        const Vec2 tooth[] = {at(24, -9), at(40, -7), at(40, 7), at(24, 9)};
        p.fillPolygon(tooth, f);
    }
    p.fillCircle(c, 30, f);
    p.setBlend(Blend::Erase);
    p.fillCircle(c, 12, Color::white());
    p.setBlend(Blend::Over);
}

// A spanner: a tool, for the tester's balance button.
void wrenchGlyph(Painter& p, const Fill& f) {
    p.line({24, 76}, {60, 40}, 13, f);
    p.fillCircle({24, 76}, 9, f);
    p.fillCircle({66, 34}, 20, f);
    // The jaw and the eyelet are cut last, once handle and head are filled; a fill painted over
    // them later would close them again.
    p.setBlend(Blend::Erase);
    const Vec2 jaw[] = {{70, 8}, {92, 30}, {74, 40}, {60, 26}};
    p.fillPolygon(jaw, Color::white());
    p.fillCircle({24, 76}, 3.5f, Color::white());
    p.setBlend(Blend::Over);
}

void trashGlyph(Painter& p, const Fill& f) {
    p.fillRoundRect({16, 20, 68, 10}, 4, f);
    p.fillRoundRect({38, 12, 24, 12}, 4, f);
    const Vec2 bin[] = {{22, 34}, {78, 34}, {72, 88}, {28, 88}};
    p.fillPolygon(bin, f);
    p.strokePolyline(bin, 4, f, true);
    p.setBlend(Blend::Erase);
    for (float x : {38.f, 50.f, 62.f}) p.line({x, 44}, {x, 78}, 5, Color::white());
    p.setBlend(Blend::Over);
}

void saveGlyph(Painter& p, const Fill& f) {
    const Vec2 disk[] = {{14, 14}, {72, 14}, {86, 28}, {86, 86}, {14, 86}};
    p.fillPolygon(disk, f);
    p.strokePolyline(disk, 6, f, true);
    p.setBlend(Blend::Erase);
    p.fillRoundRect({26, 14, 40, 24}, 3, Color::white());
    p.fillRoundRect({24, 52, 52, 28}, 4, Color::white());
    // Over has to return before the slider and the label lines, which are painted inside the holes
    // just cut. Left on Erase, they would not appear.
    p.setBlend(Blend::Over);
    p.fillRect({52, 18, 8, 16}, f);
    p.fillRect({30, 60, 40, 3.5f}, f);
    p.fillRect({30, 68, 40, 3.5f}, f);
}

void noteGlyph(Painter& p, const Fill& f) { figures::musicNote(p, f); }

constexpr int kIcon = 80;

Picture glyphIcon(Glyph glyph) {
    return draw(kIcon, kIcon, kUiPixelsPerUnit, [glyph](Painter& p) {
        inBox(p, {0, 0}, kIcon, [glyph](Painter& q) { figures::shadowed(q, glyph, Color::white()); });
    });
}

Picture colourIcon(void (*figure)(Painter&), float size = 64) {
    return draw(int(size), int(size), kUiPixelsPerUnit, [figure, size](Painter& p) {
        inBox(p, {0, 0}, size, [figure](Painter& q) {
            // Opacity, feather and offset serve the halo only and must be reset before figure
            // runs. Unlike shadowed, this sets opacity to fixed values, so a fade set by the
            // caller would not carry through.
            q.setOpacity(0.22f);
            q.setFeather(4 * q.scale());
            q.setTransform(q.offset() + Vec2{0, 3 * q.scale()}, q.scale());
            // A soft dark halo under coloured icons keeps them apart from busy backgrounds.
            q.fillCircle({50, 52}, 36, Color::hex(0x020617));
            q.setTransform(q.offset() - Vec2{0, 3 * q.scale()}, q.scale());
            q.setFeather(1);
            q.setOpacity(1);
            figure(q);
        });
    });
}

}  // namespace

void addIconArt(Registry& r) {
    r.add("heart", [] { return colourIcon(figures::heart); });
    r.add("coin", [] { return colourIcon(figures::coin); });
    r.add("diamond", [] { return colourIcon(figures::gem); });
    r.add("lock", [] { return colourIcon(figures::padlock); });
    r.add("trophy", [] { return colourIcon(figures::trophy); });
    r.add("ad.icon", [] { return colourIcon(figures::advertScreen, 80); });
    const std::pair<const char*, Glyph> glyphs[] = {
        {"pause.icon", pauseGlyph},
        {"play.icon", playGlyph},
        {"home.icon", homeGlyph},
        {"restart.icon", restartGlyph},
        {"speaker.on", speakerOnGlyph},
        {"speaker.off", speakerOffGlyph},
        {"check", checkGlyph},
        {"music.note", noteGlyph},
        {"arrow.left", arrowLeftGlyph},
        {"arrow.right", arrowRightGlyph},
        {"plus", plusGlyph},
        {"trash", trashGlyph},
        {"save", saveGlyph},
        {"settings.icon", gearGlyph},
        {"wrench.icon", wrenchGlyph},
    };
    // Each entry copies the function pointer, because the table is a local array that is gone once
    // this function returns. A new glyph needs only a row above.
    for (const auto& [name, glyph] : glyphs) r.add(name, [glyph] { return glyphIcon(glyph); });
}

}  // namespace detail
}  // namespace tf::art
