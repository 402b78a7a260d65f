// The desktop icon, drawn like the game's own tiles but bolder, so that it still reads as falling
// tiles at 16 pixels where a launcher's list shows it.
#include "art/app_icon.h"

#include "art/paint.h"
#include "art/palette.h"

namespace tf::art {
namespace {

// A tile in one of the four columns of the icon's field, in the 100 x 100 design box.
void tile(Painter& p, float column, float top, float height, Color accent, bool lit) {
    const Rect body{14 + column * 18.5f, top, 16, height};
    p.dropShadow(body, 3.5f, {0, 1.5f}, 3, withAlpha(palette::kNight, 0.7f));
    const Color upper = lit ? lighter(accent, 0.35f) : Color::hex(0x2A3150);
    const Color lower = lit ? accent : Color::hex(0x0D1122);
    p.fillRoundRect(body, 3.5f, Fill::linear({0, body.y}, {0, body.y + body.h}, upper, lower));
    p.fillRoundRect({body.x + 1.5f, body.y + 1.5f, body.w - 3, body.h * 0.4f}, 2.5f,
                    withAlpha(palette::kWhite, lit ? 0.28f : 0.12f));
    p.strokeRoundRect(body, 3.5f, 1.2f, withAlpha(lit ? palette::kWhite : accent, 0.85f));
    if (!lit)
        p.line({body.x + 3, body.y + body.h - 3}, {body.x + body.w - 3, body.y + body.h - 3}, 1.6f, accent);
}

void paintIcon(Painter& p) {
    const Rect square{4, 4, 92, 92};
    p.dropShadow(square, 20, {0, 2}, 3, Color{0, 0, 0, 0.45f});
    p.fillRoundRect(square, 20,
                    Fill::linear({0, 4}, {0, 96},
                                 {{0, palette::kNavyLight}, {0.6f, palette::kNavy}, {1, palette::kNight}}));
    p.setClip(square);
    for (int i = 1; i < 4; ++i) {
        const float x = 12.75f + i * 18.5f;
        p.line({x, 10}, {x, 90}, 0.8f, withAlpha(palette::kWhite, 0.10f));
    }
    // The hit line the tiles fall to, lit where the bright tile meets it.
    p.glow({50, 76}, 34, withAlpha(palette::kCyan, 0.35f));
    p.line({10, 76}, {90, 76}, 2, withAlpha(palette::kCyan, 0.9f));
    tile(p, 0, 20, 28, palette::kThemes[1], false);
    tile(p, 2, 6, 26, palette::kThemes[2], false);
    tile(p, 3, 38, 30, palette::kThemes[3], false);
    tile(p, 1, 46, 30, palette::kCyan, true);
    // The tap: a ring spreading from the bright tile's foot.
    p.strokeCircle({40.5f, 76}, 11, 2.2f, withAlpha(palette::kWhite, 0.8f));
    p.glow({40.5f, 76}, 14, withAlpha(palette::kWhite, 0.5f));
    p.resetClip();
    p.strokeRoundRect({4.75f, 4.75f, 90.5f, 90.5f}, 19.5f, 1.5f, withAlpha(palette::kWhite, 0.18f));
}

}  // namespace

ImagePtr appIcon(int size) {
    auto image = std::make_shared<Image>(size, size);
    Painter p(*image);
    inBox(p, {0, 0}, float(size), paintIcon);
    image->touch();
    return image;
}

}  // namespace tf::art
