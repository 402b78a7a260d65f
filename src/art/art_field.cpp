// The song game's field and reward pictures: column lines, the miss line, the star bar, the
// "COOL!" badge and the diamond and best-score pop-ups.
#include <cmath>

#include "art/catalog.h"
#include "art/figures.h"
#include "art/palette.h"
#include "art/registry.h"
#include "platform/core/random.h"

namespace tf::art::detail {
namespace {

// Paints eight fixed-size pictures and files each under a string key. addFieldArt gives the
// registry one function per key, which hands a canvas size, a pixel density and a painter to draw.
// Painters work in coordinates of that canvas and lay shapes back to front, so the order of calls
// decides what covers what. The larger pictures share rays, ribbon and scatterSparkles, and place
// ready-made figures through inBox.
void columnLine(Painter& p) {
    p.setFeather(6);
    // Running from -10 to 74 on a 64-high canvas pushes the soft ends out of the picture, so the
    // glow keeps an even strength down its whole length.
    p.fillRect({2, -10, 4, 84}, withAlpha(palette::kWhite, 0.10f));
    p.setFeather(1);
    p.fillRect({3.25f, 0, 1.5f, 64}, withAlpha(palette::kWhite, 0.32f));
}

void missLine(Painter& p) {
    const Fill fade = Fill::linear({0, 0}, {540, 0},
                                   {{0, withAlpha(palette::kCyan, 0)},
                                    {0.12f, withAlpha(palette::kCyan, 0.5f)},
                                    {0.88f, withAlpha(palette::kCyan, 0.5f)},
                                    {1, withAlpha(palette::kCyan, 0)}});
    // Three bands share the centre y = 24 (14 + 10, 20 + 4, 22.5 + 1.5) and go from wide and soft
    // to thin and sharp, which builds a glow round a crisp core.
    p.setFeather(22);
    p.fillRect({10, 14, 520, 20}, fade);
    p.setFeather(6);
    p.fillRect({20, 20, 500, 8}, fade);
    p.setFeather(1);
    p.fillRect({0, 22.5f, 540, 3}, Fill::linear({0, 0}, {540, 0},
                                                {{0, withAlpha(palette::kWhite, 0)},
                                                 {0.1f, withAlpha(lighter(palette::kCyan, 0.6f), 1)},
                                                 {0.9f, withAlpha(lighter(palette::kCyan, 0.6f), 1)},
                                                 {1, withAlpha(palette::kWhite, 0)}}));
}

// Shared by the frame and the fill so that both pictures have the same size; the fill keeps 4
// pixels clear on each side to sit inside the frame.
constexpr float kBarW = 360, kBarH = 36;

void starBarFrame(Painter& p) {
    const Rect outer{1, 1, kBarW - 2, kBarH - 2};
    p.fillRoundRect(outer, kBarH / 2, withAlpha(Color::hex(0x050814), 0.82f));
    p.fillRoundRect({4, 4, kBarW - 8, 10}, 5,
                    Fill::linear({0, 4}, {0, 14}, withAlpha(Color::hex(0x000000), 0.35f),
                                 withAlpha(Color::hex(0x000000), 0)));
    p.strokeRoundRect(outer, kBarH / 2 - 1, 2,
                      Fill::linear({0, 0}, {0, kBarH}, palette::kGoldLight, palette::kGoldDeep));
}

void starBarFill(Painter& p) {
    const Rect bar{4, 4, kBarW - 8, kBarH - 8};
    p.fillRoundRect(
        bar, bar.h / 2,
        Fill::linear({0, bar.y}, {0, bar.y + bar.h},
                     {{0, Color::hex(0xFFF1B0)}, {0.45f, palette::kGold}, {1, Color::hex(0xE58A00)}}));
    p.setClip(bar);
    // Each stripe is 10 wide and leans 12 to the right, so its top ends at x + 22, where the foot
    // of the next begins. Starting at -20 and running past the right edge leaves no bare patch at
    // either end.
    for (float x = -20; x < kBarW + 20; x += 22) {
        const Vec2 stripe[] = {{x, bar.y + bar.h}, {x + 10, bar.y + bar.h}, {x + 22, bar.y}, {x + 12, bar.y}};
        p.fillPolygon(stripe, withAlpha(palette::kWhite, 0.13f));
    }
    p.resetClip();
    p.fillRoundRect({bar.x + 6, bar.y + 2, bar.w - 12, bar.h * 0.42f}, bar.h * 0.2f,
                    Fill::linear({0, bar.y}, {0, bar.y + bar.h * 0.45f}, withAlpha(palette::kWhite, 0.55f),
                                 withAlpha(palette::kWhite, 0.05f)));
}

void starIcon(Painter& p) {
    p.glow({32, 33}, 32, withAlpha(palette::kGold, 0.45f));
    inBox(p, {6, 6}, 52, figures::goldStar);
}

// Light rays fanning out from `c`, fading with distance.
void rays(Painter& p, Vec2 c, float length, int count, Color color, float rotation) {
    // The gradient is centred on the rays' common point and reaches zero at length, so the outer
    // end of a ray doesn't show as an edge.
    const Fill fade = Fill::radial(c, length, {{0, withAlpha(color, 0.55f)}, {1, withAlpha(color, 0)}});
    for (int i = 0; i < count; ++i) {
        // Angles are in degrees with y pointing down, so a rotation of -90 aims the first ray
        // straight up; 18 rays then stand 20 degrees apart.
        const float a = (rotation + i * 360.f / count) * 3.14159265f / 180.f;
        // These are half-widths: rays alternate between 14 and 8 degrees wide, the narrow ones
        // dimmer. An even count keeps the alternation going where the last ray meets the first.
        const float spread = (i % 2 == 0 ? 7.f : 4.f) * 3.14159265f / 180.f;
        const Vec2 ray[] = {c, c + Vec2{std::cos(a - spread), std::sin(a - spread)} * length,
                            c + Vec2{std::cos(a + spread), std::sin(a + spread)} * length};
        p.fillPolygon(ray, i % 2 == 0 ? fade : fade.withAlpha(0.6f));
    }
}

// A generator seeded afresh on each call repeats the same scatter whenever the picture is drawn.
// The area bounds the centres only: a sparkle of size 18 can reach 9 pixels beyond it.
void scatterSparkles(Painter& p, Rect area, int count, Color color, std::uint64_t seed) {
    Random rng(seed);
    for (int i = 0; i < count; ++i) {
        const Vec2 c{rng.range(area.x, area.x + area.w), rng.range(area.y, area.y + area.h)};
        figures::sparkle(p, c, rng.range(8.f, 18.f), withAlpha(color, rng.range(0.6f, 1.f)));
    }
}

void ribbon(Painter& p, Rect r, Color from, Color to) {
    p.dropShadow(r, r.h / 2, {0, 5}, 10, withAlpha(Color::hex(0x000000), 0.45f));
    p.fillRoundRect(r, r.h / 2, Fill::linear({r.x, r.y}, {r.x + r.w, r.y + r.h}, from, to));
    p.fillRoundRect({r.x + 8, r.y + 4, r.w - 16, r.h * 0.42f}, r.h * 0.21f,
                    Fill::linear({0, r.y}, {0, r.y + r.h * 0.45f}, withAlpha(palette::kWhite, 0.45f),
                                 withAlpha(palette::kWhite, 0.04f)));
    p.strokeRoundRect(r, r.h / 2, 3, withAlpha(palette::kWhite, 0.9f));
}

void coolBadge(Painter& p) {
    const Vec2 c{160, 70};
    rays(p, c, 150, 18, palette::kGoldLight, -90);
    p.glow(c, 120, withAlpha(Color::hex(0xFF3D9A), 0.35f));
    const Rect banner{44, 40, 232, 62};
    ribbon(p, banner, Color::hex(0xFF3D9A), Color::hex(0xFF9F1C));
    const bool wrote = p.text("COOL!", {c.x, c.y + 1},
                              {.size = 46,
                               .fill = Fill::linear({0, 48}, {0, 94}, palette::kWhite, palette::kGoldLight),
                               .maxWidth = banner.w - 30,
                               .shadow = withAlpha(Color::hex(0x5B0A33), 0.7f),
                               .shadowOffset = {0, 3},
                               .outline = Color::hex(0xB0125B),
                               .outlineWidth = 2.5f});
    if (!wrote) {
        // Left edges fall at 92, 142 and 192, so the 36-wide stars are centred on 110, 160 and
        // 210, evenly about c.x.
        for (int i = -1; i <= 1; ++i) inBox(p, {c.x - 18 + i * 50.f, c.y - 20}, 36, figures::goldStar);
    }
    scatterSparkles(p, {20, 8, 280, 24}, 3, palette::kWhite, 11);
    scatterSparkles(p, {20, 110, 280, 24}, 3, palette::kGoldLight, 12);
}

void diamondPopup(Painter& p) {
    p.glow({60, 68}, 62, withAlpha(palette::kCyan, 0.5f));
    inBox(p, {18, 28}, 84, figures::gem);
    // The "+": a plump gold cross with its own glow.
    const Vec2 plus{98, 28};
    p.glow(plus, 30, withAlpha(palette::kGold, 0.55f));
    p.line({plus.x, plus.y - 13}, {plus.x, plus.y + 13}, 10, Color::hex(0xB7791F));
    p.line({plus.x - 13, plus.y}, {plus.x + 13, plus.y}, 10, Color::hex(0xB7791F));
    // The lighter cross is 3 thinner, so 1.5 pixels of the dark one stay visible along each side
    // as a rim.
    p.line({plus.x, plus.y - 12}, {plus.x, plus.y + 12}, 7, palette::kGoldLight);
    p.line({plus.x - 12, plus.y}, {plus.x + 12, plus.y}, 7, palette::kGoldLight);
    figures::sparkle(p, {26, 22}, 16, palette::kWhite);
    figures::sparkle(p, {108, 100}, 12, palette::kWhite);
}

void bestPopup(Painter& p) {
    const Vec2 c{160, 84};
    rays(p, c, 160, 20, palette::kGoldLight, -90);
    p.glow(c, 110, withAlpha(palette::kGold, 0.45f));
    inBox(p, {c.x - 58, c.y - 66}, 116, figures::goldStar);
    const Rect banner{26, 136, 268, 58};
    ribbon(p, banner, Color::hex(0x06B6D4), Color::hex(0x6366F1));
    const bool wrote =
        p.text("NEW BEST!", {160, banner.y + banner.h / 2 + 1},
               {.size = 34,
                .fill = Fill::linear({0, 140}, {0, 190}, palette::kWhite, Color::hex(0xD9F7FF)),
                .maxWidth = banner.w - 36,
                .shadow = withAlpha(Color::hex(0x0B1E4D), 0.8f),
                .shadowOffset = {0, 3},
                .outline = Color::hex(0x1E3A8A),
                .outlineWidth = 2.5f});
    if (!wrote) {
        // An inset of 13 centres a 32-high star in the 58-high banner.
        for (int i = 0; i < 5; ++i) inBox(p, {62 + i * 40.f, banner.y + 13}, 32, figures::goldStar);
    }
    scatterSparkles(p, {16, 10, 288, 40}, 4, palette::kWhite, 21);
}

}  // namespace

// Each size has to agree with the numbers written into its painter: coolBadge centres on (160,
// 70), half of 320 x 140. Changing one means changing the other.
void addFieldArt(Registry& r) {
    r.add("field.column.line", [] { return draw(8, 64, kWorldPixelsPerUnit, columnLine); });
    r.add("field.missline", [] { return draw(540, 48, kWorldPixelsPerUnit, missLine); });
    // The 18-pixel margins equal kBarH / 2, the radius of the round ends, so stretching leaves the
    // ends in shape. A new bar height needs new margins.
    r.add("star.bar.frame",
          [] { return draw(int(kBarW), int(kBarH), kUiPixelsPerUnit, starBarFrame).sliced(18, 16, 18, 16); });
    r.add("star.bar.fill", [] { return draw(int(kBarW), int(kBarH), kUiPixelsPerUnit, starBarFill); });
    r.add("star.icon", [] { return draw(64, 64, kUiPixelsPerUnit, starIcon); });
    r.add("cool.badge", [] { return draw(320, 140, kUiPixelsPerUnit, coolBadge); });
    r.add("diamond.popup", [] { return draw(128, 128, kWorldPixelsPerUnit, diamondPopup); });
    r.add("best.popup", [] { return draw(320, 220, kWorldPixelsPerUnit, bestPopup); });
}

}  // namespace tf::art::detail
