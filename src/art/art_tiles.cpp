// Falling tiles: glossy short tiles, tileable long-tile bodies and fills, the tap ring.
#include <string>

#include "art/catalog.h"
#include "art/palette.h"
#include "art/registry.h"

namespace tf::art::detail {
namespace {

constexpr int kUnit = 96;                      // one world unit in pixels
constexpr int kShortW = kUnit, kShortH = 182;  // about 1 x 1.9 units
constexpr float kGap = 3;                      // keeps neighbouring columns apart

struct ShortTileLook {
    Color top, bottom, accent;
};

// Light bodies: every song background is a dark night, so a pale tile stands out from it in any
// look (well over 3:1 against what lies behind it), with a deep accent along its lower edge.
const ShortTileLook kShortLooks[] = {
    {Color::hex(0xF4FCFF), Color::hex(0xB9E6F2), palette::kCyanDeep},
    {Color::hex(0xFFFAEE), Color::hex(0xF0D9A2), palette::kGoldDeep},
    {Color::hex(0xF8F4FF), Color::hex(0xD5C8F4), Color::hex(0x6D4BC4)},
};

void shortTile(Painter& p, const ShortTileLook& look) {
    const Rect body{kGap, kGap, kShortW - 2 * kGap, kShortH - 2 * kGap};
    const float radius = 11;
    p.fillRoundRect(body, radius, Fill::linear({0, body.y}, {0, body.y + body.h}, look.top, look.bottom));
    // A faint wash of the accent rising from the bottom edge, like light from the hit line.
    p.fillRoundRect(body, radius,
                    Fill::linear({0, body.y + body.h}, {0, body.y + body.h * 0.45f},
                                 withAlpha(look.accent, 0.22f), withAlpha(look.accent, 0)));
    // Gloss: a soft band over the upper part and a bright rim along the top.
    p.fillRoundRect({body.x + 4, body.y + 4, body.w - 8, body.h * 0.42f}, radius - 3,
                    Fill::linear({0, body.y}, {0, body.y + body.h * 0.42f}, withAlpha(palette::kWhite, 0.16f),
                                 withAlpha(palette::kWhite, 0)));
    p.strokeRoundRect({body.x + 0.75f, body.y + 0.75f, body.w - 1.5f, body.h - 1.5f}, radius - 0.5f, 1.5f,
                      Fill::linear({0, body.y}, {0, body.y + body.h},
                                   {{0, withAlpha(palette::kWhite, 0.65f)},
                                    {0.45f, withAlpha(palette::kWhite, 0.14f)},
                                    {1, withAlpha(look.accent, 0.8f)}}));
    // A diagonal sheen across the gloss.
    p.setClip(body);
    const Vec2 sheen[] = {{body.x + 10, body.y + body.h * 0.30f},
                          {body.x + 34, body.y + body.h * 0.30f},
                          {body.x + body.w, body.y + body.h * 0.12f},
                          {body.x + body.w, body.y + body.h * 0.02f}};
    p.fillPolygon(sheen, withAlpha(palette::kWhite, 0.05f));
    p.resetClip();
    // Accent line near the bottom edge.
    p.line({body.x + 16, body.y + body.h - 9}, {body.x + body.w - 16, body.y + body.h - 9}, 2.5f,
           withAlpha(look.accent, 0.85f));
    p.glow({body.x + body.w / 2, body.y + body.h - 9}, 30, withAlpha(look.accent, 0.25f));
}

// Everything below depends on y only through a period that divides the picture's height, so the
// picture repeats without a seam.
void longBody(Painter& p, int variant) {
    const float x0 = kGap, w = kUnit - 2 * kGap;
    // Pale like the short tiles, a little cooler, so the fill's colour reads as it climbs.
    p.fillRect(
        {x0, 0, w, float(kUnit)},
        Fill::linear({x0, 0}, {x0 + w, 0},
                     {{0, Color::hex(0xB4BED6)}, {0.5f, Color::hex(0xE9EEF8)}, {1, Color::hex(0xB4BED6)}}));
    const Color groove = Color::hex(0x3B4766);
    p.fillRect({x0, 0, 1.5f, float(kUnit)}, withAlpha(palette::kWhite, 0.8f));
    p.fillRect({x0 + w - 1.5f, 0, 1.5f, float(kUnit)}, withAlpha(palette::kWhite, 0.8f));
    p.fillRect({x0 + 5, 0, 1, float(kUnit)}, withAlpha(groove, 0.12f));
    p.fillRect({x0 + w - 6, 0, 1, float(kUnit)}, withAlpha(groove, 0.12f));
    if (variant == 0) {
        for (int i = 0; i < 4; ++i) {
            const float y = i * 24.f + 12;
            p.line({x0 + 22, y}, {x0 + w - 22, y}, 1.2f, withAlpha(groove, 0.14f));
        }
    } else {
        p.fillRect({kUnit / 2.f - 1.5f, 0, 3, float(kUnit)}, withAlpha(groove, 0.1f));
        for (int i = 0; i < 4; ++i)
            p.fillCircle({kUnit / 2.f, i * 24.f + 12}, 2.2f, withAlpha(groove, 0.22f));
    }
}

void longFill(Painter& p, Color c) {
    const float inset = 9, x0 = inset, w = kUnit - 2 * inset;
    // Outer glow hugging the fill's sides, constant along y.
    p.setFeather(10);
    p.fillRect({x0 - 2, -20, w + 4, kUnit + 40.f}, withAlpha(c, 0.35f));
    p.setFeather(1);
    p.fillRect({x0, 0, w, float(kUnit)},
               Fill::linear({x0, 0}, {x0 + w, 0},
                            {{0, darker(c, 0.35f)}, {0.5f, lighter(c, 0.25f)}, {1, darker(c, 0.35f)}}));
    // Diagonal stripes repeating every 24 pixels down the picture.
    p.setClip({x0, 0, w, float(kUnit)});
    for (int i = -2; i < 7; ++i) {
        const float y = i * 24.f;
        const Vec2 stripe[] = {{x0, y}, {x0 + w, y - 24}, {x0 + w, y - 14}, {x0, y + 10}};
        p.fillPolygon(stripe, withAlpha(palette::kWhite, 0.12f));
    }
    p.resetClip();
    // Bright core and crisp edges.
    p.fillRect({kUnit / 2.f - 6, 0, 12, float(kUnit)},
               Fill::linear({kUnit / 2.f - 6, 0}, {kUnit / 2.f + 6, 0},
                            {{0, withAlpha(palette::kWhite, 0)},
                             {0.5f, withAlpha(palette::kWhite, 0.35f)},
                             {1, withAlpha(palette::kWhite, 0)}}));
    p.fillRect({x0, 0, 1.5f, float(kUnit)}, withAlpha(lighter(c, 0.6f), 0.9f));
    p.fillRect({x0 + w - 1.5f, 0, 1.5f, float(kUnit)}, withAlpha(lighter(c, 0.6f), 0.9f));
}

void tapRing(Painter& p) {
    const Vec2 c{32, 32};
    p.glow(c, 32, withAlpha(palette::kCyan, 0.35f));
    p.fillCircle(c, 20, withAlpha(palette::kCyan, 0.10f));
    p.strokeCircle(c, 22, 4, Fill::linear({0, 10}, {0, 54}, palette::kWhite, palette::kCyan));
    p.strokeCircle(c, 13, 1.5f, withAlpha(palette::kWhite, 0.5f));
    p.fillCircle(c, 4, withAlpha(palette::kWhite, 0.9f));
}

}  // namespace

void addTileArt(Registry& r) {
    for (int i = 0; i < 3; ++i) {
        r.add("tile.short." + std::to_string(i), [i] {
            return draw(kShortW, kShortH, kWorldPixelsPerUnit,
                        [i](Painter& p) { shortTile(p, kShortLooks[i]); });
        });
    }
    for (int i = 0; i < 2; ++i) {
        r.add("tile.long.body." + std::to_string(i),
              [i] { return draw(kUnit, kUnit, kWorldPixelsPerUnit, [i](Painter& p) { longBody(p, i); }); });
    }
    for (int i = 0; i < 10; ++i) {
        r.add("tile.long.fill." + std::to_string(i), [i] {
            return draw(kUnit, kUnit, kWorldPixelsPerUnit,
                        [i](Painter& p) { longFill(p, palette::kThemes[std::size_t(i)]); });
        });
    }
    r.add("tile.tap.ring", [] { return draw(64, 64, kWorldPixelsPerUnit, tapRing); });
}

}  // namespace tf::art::detail
