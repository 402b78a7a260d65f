// Instrument icons: piano, guitar, violin, flute, harp and marimba.
#include <cmath>
#include <string>

#include "art/catalog.h"
#include "art/instruments.h"
#include "art/palette.h"
#include "art/registry.h"

namespace tf::art {
namespace figures {
namespace {

// Draws six instruments in the 100 unit box and registers them under numbered names. Slanted ones
// are laid out upright and their points passed through a Turn, which keeps the coordinates easy to
// edit. Solid parts are mostly painted twice, dark and then slightly smaller in wood or gold, so
// that a rim remains. A number picks the drawing through instrument, and addInstrumentArt puts a
// soft dark disc behind each one.
const Color kDark = Color::hex(0x111827);

// Places points of an upright design turned about the box centre.
struct Turn {
    // Sine and cosine are worked out once in the constructor, since one Turn is applied to many
    // points.
    float cs, sn;
    explicit Turn(float degrees)
        : cs(std::cos(degrees * 3.14159265f / 180)), sn(std::sin(degrees * 3.14159265f / 180)) {}
    // Positive angles lean an upright design to the right, because y grows downward. With 38
    // degrees, (50, 6) moves to about (77, 15).
    Vec2 operator()(Vec2 p) const {
        const Vec2 d = p - Vec2{50, 50};
        return Vec2{50 + d.x * cs - d.y * sn, 50 + d.x * sn + d.y * cs};
    }
    // The list is taken by value, so the caller's points stay as they were.
    std::vector<Vec2> operator()(std::vector<Vec2> pts) const {
        for (Vec2& q : pts) q = (*this)(q);
        return pts;
    }
};

// The lid is one outline that climbs the left side, follows two curves and comes down on the
// right. The keyboard then covers its lower edge.
void piano(Painter& p) {
    std::vector<Vec2> body = {{14, 74}, {14, 16}};
    const auto top = bezier({14, 16}, {20, 4}, {44, 4}, {52, 18}, 10);
    // Each curve begins at the point where the outline already ends, so its first point is
    // skipped.
    body.insert(body.end(), top.begin() + 1, top.end());
    const auto bend = bezier({52, 18}, {60, 34}, {88, 36}, {88, 58}, 12);
    body.insert(body.end(), bend.begin() + 1, bend.end());
    body.push_back({88, 74});
    p.fillPolygon(body, Fill::linear({14, 10}, {80, 74}, Color::hex(0x374151), Color::hex(0x030712)));
    p.strokePolyline(body, 2, withAlpha(palette::kWhite, 0.45f), true);
    p.line({22, 20}, {46, 16}, 3, withAlpha(palette::kWhite, 0.35f));
    // Keyboard.
    p.fillRoundRect({10, 68, 82, 24}, 4, Color::hex(0x0B0F19));
    // Keys are 7 wide at a step of 7.8, which leaves gaps of 0.8. The last one ends at x 89.7,
    // inside the panel that ends at 92.
    for (int i = 0; i < 10; ++i) {
        p.fillRoundRect({12.5f + i * 7.8f, 70, 7, 20}, 1.5f,
                        Fill::linear({0, 70}, {0, 90}, palette::kWhite, Color::hex(0xD9DEE8)));
    }
    // Black keys straddle the gap to the right of key i. Leaving out 2 and 6 gives the groups of
    // two, three and two found on a real keyboard, and 9 is the last key, with no neighbour to its
    // right.
    for (int i : {0, 1, 3, 4, 5, 7, 8}) p.fillRoundRect({17.5f + i * 7.8f, 70, 4.6f, 12}, 1, kDark);
}

void guitar(Painter& p) {
    const Turn t(38);
    p.line(t({50, 40}), t({50, 6}), 8, Color::hex(0x5B3417));
    for (float y : {12.f, 18.f, 24.f, 30.f})
        p.line(t({46.5f, y}), t({53.5f, y}), 1.2f, withAlpha(palette::kWhite, 0.45f));
    // The head reaches y -6, outside the box, but only before turning. At 38 degrees its corners
    // come back inside, the highest at about y 1.6.
    const auto head = t({{44, 8}, {56, 8}, {57, -6}, {43, -6}});
    p.fillPolygon(head, Color::hex(0x3B2410));
    for (float y : {-3.f, 2.f}) {
        p.fillCircle(t({41, y}), 2.2f, Color::hex(0xE5E7EB));
        p.fillCircle(t({59, y}), 2.2f, Color::hex(0xE5E7EB));
    }
    const Fill wood = Fill::linear({20, 40}, {80, 96}, Color::hex(0xFDBA74), Color::hex(0xC2410C));
    // Both dark circles come before both wooden ones. In pairs, the dark rim of the second would
    // cut across the wood of the first.
    p.fillCircle(t({50, 72}), 23, Color::hex(0x7C2D12));
    p.fillCircle(t({50, 50}), 17, Color::hex(0x7C2D12));
    p.fillCircle(t({50, 72}), 21.5f, wood);
    p.fillCircle(t({50, 50}), 15.5f, wood);
    // Turn moves only the centre of an ellipse, so the tilt has to be given again as 38. Changing
    // the angle of t means changing these numbers too.
    p.fillEllipse(t({50, 61}), {12, 8}, wood, 38);
    p.fillCircle(t({50, 58}), 7, Color::hex(0x1C0F06));
    p.strokeCircle(t({50, 58}), 8.5f, 1.5f, withAlpha(Color::hex(0x7C2D12), 0.8f));
    p.line(t({42, 80}), t({58, 80}), 4, Color::hex(0x3B2410));
    // Strings come after the sound hole and bridge so that they cross over both, and they end at y
    // 80 on the bridge.
    for (float x : {47.f, 49.f, 51.f, 53.f})
        p.line(t({x, 6}), t({x, 80}), 0.8f, withAlpha(palette::kWhite, 0.8f));
    p.fillEllipse(t({42, 44}), {4, 8}, withAlpha(palette::kWhite, 0.3f), 38);
}

void violin(Painter& p) {
    const Turn t(-32);
    // The bow behind the violin.
    const Turn b(40);
    // The bow has its own Turn and leans the opposite way to the violin, so the two cross. It is
    // painted first to stay behind.
    p.line(b({50, 0}), b({50, 98}), 3.5f, Color::hex(0x78350F));
    p.line(b({54, 4}), b({54, 94}), 1.2f, Color::hex(0xF5F5F4));
    const Fill wood = Fill::linear({30, 30}, {70, 90}, Color::hex(0xEA580C), Color::hex(0x7C2D12));
    // As on the guitar, all dark ellipses precede the wooden ones. The radii differ by about 1.5,
    // which is the width of the rim.
    p.fillEllipse(t({50, 72}), {19, 17}, Color::hex(0x431407), -32);
    p.fillEllipse(t({50, 47}), {15, 13}, Color::hex(0x431407), -32);
    p.fillEllipse(t({50, 60}), {11, 9}, Color::hex(0x431407), -32);
    p.fillEllipse(t({50, 72}), {17.5f, 15.5f}, wood, -32);
    p.fillEllipse(t({50, 47}), {13.5f, 11.5f}, wood, -32);
    p.fillEllipse(t({50, 60}), {9.5f, 8}, wood, -32);
    // f-holes.
    for (float side : {-1.f, 1.f}) {
        // The offsets are multiplied by side, so the two holes mirror each other about x 50. The
        // curve is built upright and turned only when stroked.
        const auto f =
            bezier({50 + side * 7, 54}, {50 + side * 3, 60}, {50 + side * 11, 66}, {50 + side * 7, 72}, 8);
        p.strokePolyline(t(f), 1.6f, Color::hex(0x1C0F06), false);
    }
    p.line(t({50, 38}), t({50, 74}), 5, kDark);  // fingerboard
    const auto tail = t({{46, 78}, {54, 78}, {52, 90}, {48, 90}});
    p.fillPolygon(tail, kDark);
    p.line(t({50, 38}), t({50, 14}), 5, Color::hex(0x7C2D12));
    p.fillCircle(t({50, 10}), 5.5f, Color::hex(0x7C2D12));
    p.strokeCircle(t({50, 10}), 3, 1.5f, Color::hex(0x431407));
    for (float x : {48.5f, 51.5f}) p.line(t({x, 20}), t({x, 80}), 0.7f, withAlpha(palette::kWhite, 0.8f));
    p.fillEllipse(t({43, 66}), {4, 7}, withAlpha(palette::kWhite, 0.28f), -32);
}

void flute(Painter& p) {
    const Vec2 a{10, 84}, z{90, 16};
    p.line(a + Vec2{1, 2}, z + Vec2{1, 2}, 11, withAlpha(kDark, 0.35f));
    // The gradient runs across the tube, not along it, so the upper side is bright and the lower
    // side dark, like a round metal pipe.
    p.line(a, z, 10, Fill::linear({44, 44}, {56, 56}, Color::hex(0xF8FAFC), Color::hex(0x64748B)));
    p.line(a + Vec2{2, -3}, z + Vec2{-2, -5}, 1.5f, withAlpha(palette::kWhite, 0.8f));
    // One ninth of the tube, about (8.9, -7.6). Everything along the flute is placed in these
    // steps, so moving a or z carries the keys and end caps with it.
    const Vec2 d = (z - a) * (1.f / 9);
    // Six keys on steps 2 to 7, the first at about (27.8, 68.9). The ends stay free for the caps
    // and the mouth hole.
    for (int i = 2; i < 8; ++i) {
        const Vec2 c = a + d * float(i);
        p.fillCircle(c, 4.6f, Color::hex(0xB45309));
        p.fillCircle(c, 3.4f,
                     Fill::linear({c.x, c.y - 3}, {c.x, c.y + 3}, palette::kGoldLight, palette::kGold));
    }
    const Vec2 mouth = a + d * 8.5f;
    // The tilt of -40 matches the slope of the tube, so it must follow if the ends are moved.
    p.fillEllipse(mouth, {3, 2}, kDark, -40);
    p.line(a, a + d * 0.6f, 12, Color::hex(0x94A3B8));
    p.line(z - d * 0.4f, z, 12, Color::hex(0x94A3B8));
    // Notes drifting from the mouthpiece.
    p.fillEllipse({24, 30}, {6, 4.5f}, palette::kCyan, -25);
    p.line({29, 29}, {29, 12}, 2.5f, palette::kCyan);
    p.fillEllipse({40, 18}, {4.5f, 3.5f}, Color::hex(0xF472B6), -25);
    p.line({44, 17}, {44, 4}, 2, Color::hex(0xF472B6));
}

void harp(Painter& p) {
    const auto neck = bezier({20, 16}, {40, 0}, {60, 34}, {86, 20}, 20);
    // Finds the neck's height at x by interpolating between curve points. This relies on the
    // points running from left to right; beyond the last one, its height is returned.
    auto neckY = [&](float x) {
        for (std::size_t i = 1; i < neck.size(); ++i)
            if (x <= neck[i].x) {
                // The lower limit avoids a division by zero if two neighbouring points share the
                // same x.
                const float t = (x - neck[i - 1].x) / std::max(1e-3f, neck[i].x - neck[i - 1].x);
                return neck[i - 1].y + (neck[i].y - neck[i - 1].y) * t;
            }
        return neck.back().y;
    };
    const Vec2 boxLow{30, 90}, boxHigh{86, 22};
    auto boxY = [&](float x) {
        return boxLow.y + (x - boxLow.x) * (boxHigh.y - boxLow.y) / (boxHigh.x - boxLow.x);
    };
    // Strings are painted first so that the neck and sound box cover their ends. They start 3
    // below the neck's middle line, within its stroke of half width 4.
    for (int i = 0; i < 9; ++i) {
        const float x = 27 + i * 6.5f;
        // The first string, at x 27, lies left of the box's lower end, where the line would give
        // about 93.6. The limit of 90 stops it at 88 instead.
        const float y0 = neckY(x) + 3, y1 = std::min(90.f, boxY(x)) - 2;
        const Color c = i % 3 == 0 ? Color::hex(0xF87171) : Color::hex(0xFFF7ED);
        p.line({x, y0}, {x, y1}, 1.3f, withAlpha(c, 0.95f));
    }
    const Fill gold = Fill::linear({10, 10}, {90, 90}, palette::kGoldLight, Color::hex(0xB7791F));
    // Each part is stroked wide in brown and then narrower in a lighter fill, which leaves the
    // brown as an edge.
    p.line(boxLow, boxHigh, 11, Color::hex(0x92400E));
    p.line(boxLow, boxHigh, 8, Fill::linear({30, 60}, {50, 80}, Color::hex(0xD97706), Color::hex(0x92400E)));
    p.strokePolyline(neck, 8, Color::hex(0x92400E), false);
    p.strokePolyline(neck, 5.5f, gold, false);
    p.line({19, 14}, {21, 92}, 8, Color::hex(0x92400E));
    p.line({19, 14}, {21, 92}, 5.5f, gold);
    p.fillCircle({19, 14}, 5, palette::kGold);
    p.fillRoundRect({14, 88, 22, 7}, 3, Color::hex(0x92400E));
}

void marimba(Painter& p) {
    const Color bars[] = {Color::hex(0xF87171), Color::hex(0xFB923C), Color::hex(0xFACC15),
                          Color::hex(0x4ADE80), Color::hex(0x38BDF8), Color::hex(0x818CF8),
                          Color::hex(0xC084FC)};
    p.line({8, 40}, {92, 44}, 4, Color::hex(0x78350F));
    p.line({8, 72}, {92, 66}, 4, Color::hex(0x78350F));
    for (int i = 0; i < 7; ++i) {
        // Bars get 4 units shorter each step but stay centred on y 56. The first is 58 long, from
        // y 27 to 85, and the last is 34 long, from 39 to 73.
        const float x = 9 + i * 12, h = 58 - i * 4.f, y = 56 - h / 2;
        // The tube under each bar also shrinks, from 10 units to 4. It is drawn before the bar,
        // which covers its upper end.
        p.line({x + 5, y + h}, {x + 5, y + h + 10 - i}, 3, Color::hex(0x9CA3AF));
        p.fillRoundRect({x, y + 1.5f, 10, h}, 3, darker(bars[i], 0.45f));
        p.fillRoundRect({x, y, 10, h}, 3,
                        Fill::linear({x, 0}, {x + 10, 0}, lighter(bars[i], 0.35f), bars[i]));
        p.fillCircle({x + 5, y + 6}, 1.4f, withAlpha(kDark, 0.6f));
        p.fillCircle({x + 5, y + h - 6}, 1.4f, withAlpha(kDark, 0.6f));
    }
    // The mallets come last because they lie over the bars.
    p.line({62, 2}, {88, 30}, 3, Color::hex(0xFDE68A));
    p.line({94, 4}, {72, 30}, 3, Color::hex(0xFDE68A));
    p.fillCircle({62, 3}, 6, Color::hex(0xEC4899));
    p.fillCircle({94, 5}, 6, Color::hex(0x8B5CF6));
    p.fillCircle({60, 1}, 2, withAlpha(palette::kWhite, 0.6f));
    p.fillCircle({92, 3}, 2, withAlpha(palette::kWhite, 0.6f));
}

}  // namespace

// The order here fixes which picture each numbered name gets. Number 5 and any value out of range
// fall to the marimba.
void instrument(Painter& p, int index) {
    switch (index) {
        case 0:
            piano(p);
            break;
        case 1:
            guitar(p);
            break;
        case 2:
            violin(p);
            break;
        case 3:
            flute(p);
            break;
        case 4:
            harp(p);
            break;
        default:
            marimba(p);
            break;
    }
}

}  // namespace figures

namespace detail {

void addInstrumentArt(Registry& r) {
    for (int i = 0; i < figures::kInstrumentCount; ++i) {
        r.add("instrument." + std::to_string(i), [i] {
            return draw(96, 96, kWorldPixelsPerUnit, [i](Painter& p) {
                // The disc gets its own box and is drawn first. Feather and opacity go back to 1
                // and the shift is undone before the lambda ends.
                inBox(p, {0, 3}, 96, [i](Painter& q) {
                    q.setOpacity(0.35f);
                    q.setFeather(5 * q.scale());
                    q.setTransform(q.offset() + Vec2{0, 2 * q.scale()}, q.scale());
                    q.fillCircle({50, 50}, 40, Color::hex(0x020617));
                    q.setTransform(q.offset() - Vec2{0, 2 * q.scale()}, q.scale());
                    q.setFeather(1);
                    q.setOpacity(1);
                });
                // A side of 88 placed at 4 leaves an even margin of 4 on the 96 canvas.
                inBox(p, {4, 4}, 88, [i](Painter& q) { figures::instrument(q, i); });
            });
        });
    }
}

}  // namespace detail
}  // namespace tf::art
