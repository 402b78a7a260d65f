// Interface kit: glass panels, glossy buttons, toggles, sliders, scroll bars, the text field, the
// lock cover, the vignette, the logo and the loading art.
#include <algorithm>
#include <cmath>

#include "art/catalog.h"
#include "art/figures.h"
#include "art/palette.h"
#include "art/registry.h"
#include "platform/ui/pixel.h"

namespace tf::art::detail {
namespace {

// Draws the interface's pictures with painter calls and registers a drawer for each under a name.
// addUiArt() only stores the drawers; when the catalogue runs one, draw() makes the image and
// passes a Painter to a function here, and stretchable pictures then get slice borders.
// Coordinates are picture pixels, so the numbers in a drawing function, the size given to draw()
// and the borders given to sliced() have to change together. Layers go from back to front, since
// later paint covers earlier paint. Feather is lasting painter state, so functions that widen it
// for a soft shadow set it back to 1.
const Color kShadow = Color::hex(0x000000);

void glassPanel(Painter& p, Color top, Color bottom, float rimAlpha) {
    // The margin of 6 leaves room at the sides for the shadow, whose blur of 10 spreads 5 pixels
    // past the outline. Corners end at 6 + 26 = 32, inside the slice border of 44, so stretching
    // keeps them round.
    const Rect r{6, 6, 116, 116};
    p.dropShadow(r, 26, {0, 3}, 10, withAlpha(kShadow, 0.45f));
    p.fillRoundRect(r, 26, Fill::linear({0, r.y}, {0, r.y + r.h}, top, bottom));
    // The sheen fades out at y 42 and its box ends at 9 + 34 = 43, so it shows no lower edge and
    // stays within the top slice border.
    p.fillRoundRect({r.x + 3, r.y + 3, r.w - 6, 34}, 23,
                    Fill::linear({0, r.y}, {0, r.y + 36}, withAlpha(palette::kWhite, 0.08f),
                                 withAlpha(palette::kWhite, 0)));
    // Strokes are centred on their outline, so an inset of half the 1.5 width puts the rim's outer
    // side on the panel's edge.
    p.strokeRoundRect({r.x + 0.75f, r.y + 0.75f, r.w - 1.5f, r.h - 1.5f}, 25, 1.5f,
                      Fill::linear({0, r.y}, {0, r.y + r.h}, withAlpha(palette::kWhite, rimAlpha),
                                   withAlpha(palette::kWhite, rimAlpha * 0.3f)));
}

// Three stops down the face, then the light rim and the dark edge underneath. addUiArt() fills
// this by position, so reordering the fields would swap colours without an error.
struct ButtonLook {
    Color top, middle, bottom, rim, edge;
};

// A pill-shaped glossy button over a soft shadow, with a darker edge below like a key.
void glossyButton(Painter& p, Rect r, const ButtonLook& look) {
    // The 68-pixel box from button() gives a radius of 28. At the bottom the corner needs 8 pixels
    // of margin + 28 = 36, exactly the slice border.
    const float radius = r.h / 2 - 6;
    p.dropShadow(r, radius, {0, 5}, 8, withAlpha(kShadow, 0.5f));
    p.fillRoundRect({r.x, r.y + 3, r.w, r.h - 3}, radius, look.edge);
    // The face stops 4 pixels above the bottom of the box, so the edge painted before it shows as
    // a strip below.
    const Rect face{r.x, r.y, r.w, r.h - 4};
    p.fillRoundRect(face, radius,
                    Fill::linear({0, face.y}, {0, face.y + face.h},
                                 {{0, look.top}, {0.5f, look.middle}, {1, look.bottom}}));
    // For button() the sheen is 28.8 pixels high, so fillRoundRect() cuts its radius from 24 to
    // 14.4 and its ends become half circles.
    p.fillRoundRect({face.x + 6, face.y + 3, face.w - 12, face.h * 0.45f}, radius - 4,
                    Fill::linear({0, face.y}, {0, face.y + face.h * 0.48f}, withAlpha(palette::kWhite, 0.55f),
                                 withAlpha(palette::kWhite, 0.06f)));
    p.strokeRoundRect({face.x + 1, face.y + 1, face.w - 2, face.h - 2}, radius - 1, 2,
                      Fill::linear({0, face.y}, {0, face.y + face.h}, withAlpha(look.rim, 0.95f),
                                   withAlpha(look.rim, 0.2f)));
}

constexpr int kButtonW = 160, kButtonH = 80;

Picture button(const ButtonLook& look) {
    return draw(kButtonW, kButtonH, kUiPixelsPerUnit,
                [look](Painter& p) {
                    glossyButton(p, {6, 4, kButtonW - 12.f, kButtonH - 12.f}, look);
                })
        .sliced(36);
}

void toggle(Painter& p, bool on) {
    const Rect pill{3, 4, 90, 40};
    p.dropShadow(pill, 20, {0, 2}, 6, withAlpha(kShadow, 0.5f));
    if (on) {
        p.fillRoundRect(
            pill, 20,
            Fill::linear({0, pill.y}, {0, pill.y + pill.h}, Color::hex(0x6FF0FF), Color::hex(0x0EA5C6)));
        p.fillRoundRect({pill.x + 6, pill.y + 3, pill.w - 12, 14}, 7, withAlpha(palette::kWhite, 0.28f));
    } else {
        p.fillRoundRect(
            pill, 20,
            Fill::linear({0, pill.y}, {0, pill.y + pill.h}, Color::hex(0x1B2136), Color::hex(0x2C344D)));
    }
    p.strokeRoundRect(pill, 20, 1.5f, withAlpha(palette::kWhite, on ? 0.6f : 0.18f));
    // The centres 24 and 72 lie 21 pixels from the pill's ends at 3 and 93, so the two states
    // mirror each other.
    const Vec2 knob{on ? 72.f : 24.f, 24};
    p.setFeather(5);
    p.fillCircle({knob.x, knob.y + 2}, 15, withAlpha(kShadow, 0.45f));
    // Without this the knob would keep the shadow's 5-pixel soft edge.
    p.setFeather(1);
    p.fillCircle(knob, 15, Fill::linear({0, 9}, {0, 39}, palette::kWhite, Color::hex(0xC8D0E0)));
    p.strokeCircle(knob, 14.5f, 1, withAlpha(palette::kWhite, 0.9f));
}

void sliderTrack(Painter& p) {
    const Rect r{1, 2, 238, 16};
    p.fillRoundRect(r, 8, withAlpha(Color::hex(0x050816), 0.9f));
    p.fillRoundRect({r.x + 2, r.y + 1, r.w - 4, 6}, 3, withAlpha(kShadow, 0.4f));
    p.strokeRoundRect(r, 8, 1.2f, withAlpha(palette::kWhite, 0.16f));
}

void sliderFill(Painter& p) {
    // The same box as in sliderTrack(), so a fill laid over the track at the same size lines up
    // with it.
    const Rect r{1, 2, 238, 16};
    p.setFeather(6);
    p.fillRoundRect(r, 8, withAlpha(palette::kCyan, 0.35f));
    p.setFeather(1);
    p.fillRoundRect({r.x + 1, r.y + 1, r.w - 2, r.h - 2}, 7,
                    Fill::linear({0, r.y}, {0, r.y + r.h}, Color::hex(0x8FF5FF), Color::hex(0x0E9FCC)));
    p.fillRoundRect({r.x + 5, r.y + 2, r.w - 10, 5}, 2.5f, withAlpha(palette::kWhite, 0.45f));
}

void sliderHandle(Painter& p) {
    // The shadow reaches 21 + 3 + 17 + 3 = 44, the very bottom of the picture; a lower centre
    // would cut it off.
    const Vec2 c{22, 21};
    p.setFeather(6);
    p.fillCircle({c.x, c.y + 3}, 17, withAlpha(kShadow, 0.55f));
    p.setFeather(1);
    p.glow(c, 22, withAlpha(palette::kCyan, 0.35f));
    p.fillCircle(c, 17, Fill::linear({0, 4}, {0, 38}, palette::kWhite, Color::hex(0xCBD5E1)));
    // The ring covers radii 14 to 17, so it ends flush with the white disc.
    p.strokeCircle(c, 15.5f, 3, palette::kCyan);
    p.fillCircle(c, 5, Color::hex(0x0E9FCC));
}

void scrollTrack(Painter& p) {
    p.fillRoundRect({3, 1, 10, 126}, 5, withAlpha(Color::hex(0x050816), 0.6f));
    p.strokeRoundRect({3, 1, 10, 126}, 5, 1, withAlpha(palette::kWhite, 0.1f));
}

void scrollHandle(Painter& p) {
    // The gradient runs across the bar, so stretching the handle in length leaves its shading
    // alone.
    p.fillRoundRect({2, 1, 12, 62}, 6,
                    Fill::linear({2, 0}, {14, 0}, Color::hex(0xE2E8F0), Color::hex(0x94A3B8)));
    p.fillRoundRect({4, 4, 4, 56}, 2, withAlpha(palette::kWhite, 0.5f));
}

void textField(Painter& p) {
    const Rect r{2, 2, 316, 68};
    p.fillRoundRect(r, 18, withAlpha(Color::hex(0x060A17), 0.92f));
    // An inner shadow that makes the field look sunken; it fades out at y 18, where its box ends.
    p.fillRoundRect({r.x + 3, r.y + 2, r.w - 6, 14}, 12,
                    Fill::linear({0, r.y}, {0, r.y + 16}, withAlpha(kShadow, 0.55f), withAlpha(kShadow, 0)));
    p.strokeRoundRect(r, 18, 2,
                      Fill::linear({0, r.y}, {0, r.y + r.h}, withAlpha(palette::kCyan, 0.85f),
                                   withAlpha(palette::kCyan, 0.35f)));
}

// The lock sits in the left border of the slices, so a stretched cover never distorts it.
void lockCover(Painter& p) {
    const Rect r{2, 2, 196, 116};
    p.fillRoundRect(r, 18, withAlpha(Color::hex(0x04060F), 0.74f));
    p.fillRoundRect({r.x + 2, r.y + 2, r.w - 4, 40}, 16,
                    Fill::linear({0, r.y}, {0, r.y + 42}, withAlpha(palette::kWhite, 0.08f),
                                 withAlpha(palette::kWhite, 0)));
    p.strokeRoundRect(r, 18, 1.5f, withAlpha(palette::kWhite, 0.16f));
    // The glow spans x 10 to 90 and the padlock x 20 to 80, both inside the left slice border of
    // 100. Moving or enlarging either past 100 would let it stretch with the middle.
    p.glow({50, 60}, 40, withAlpha(palette::kGold, 0.28f));
    inBox(p, {20, 28}, 60, figures::padlock);
}

// Written straight into the picture: it is a full-screen shade and worth keeping quick.
void vignette(Painter& p) {
    Image& img = p.image();
    const int w = img.width(), h = img.height();
    for (int y = 0; y < h; ++y) {
        // Both axes run from -1 to 1 between the picture's edges, whatever its size, so the shade
        // follows the picture's proportions.
        const float dy = (y + 0.5f - h / 2.f) / (h / 2.f);
        for (int x = 0; x < w; ++x) {
            const float dx = (x + 0.5f - w / 2.f) / (w / 2.f);
            // The shade starts at distance 0.55 and is full from 1.3. The corners, at about 1.36,
            // reach the full alpha of 199, while the centre stays at 0.
            float t = std::clamp((std::sqrt(dx * dx * 0.85f + dy * dy) - 0.55f) / 0.75f, 0.f, 1.f);
            t = t * t * (3 - 2 * t);
            img.set(x, y, pixel::make(0, 0, 5, std::uint32_t(0.78f * t * 255.f + 0.5f)));
        }
    }
}

// The mark: three columns of tiles caught falling, with trails of light above them.
void logoMark(Painter& p) {
    struct Column {
        float x, y, h;
        Color color;
    };
    // Positions in the 100 x 100 design box. The third trail starts at 20 - 30 = -10, above the
    // box, so callers need some free space over the mark.
    const Column columns[] = {
        {6, 34, 46, palette::kCyan}, {37, 50, 46, palette::kGold}, {68, 20, 46, Color::hex(0xD8B4FE)}};
    constexpr float w = 26;
    for (const Column& c : columns) {
        // The trail runs 2 units on beneath the tile, which is painted later, so no gap opens at
        // the tile's rounded top.
        p.fillRoundRect(
            {c.x + 5, c.y - 30, w - 10, 32}, 4,
            Fill::linear({0, c.y - 30}, {0, c.y}, withAlpha(c.color, 0), withAlpha(c.color, 0.6f)));
        p.glow({c.x + w / 2, c.y + c.h / 2}, 32, withAlpha(c.color, 0.35f));
        p.fillRoundRect(
            {c.x, c.y, w, c.h}, 7,
            Fill::linear({0, c.y}, {0, c.y + c.h}, lighter(c.color, 0.45f), darker(c.color, 0.2f)));
        p.fillRoundRect({c.x + 3, c.y + 3, w - 6, c.h * 0.4f}, 5, withAlpha(palette::kWhite, 0.35f));
        p.strokeRoundRect({c.x, c.y, w, c.h}, 7, 1.5f, withAlpha(palette::kWhite, 0.85f));
    }
}

// The gradient runs from -34 to 34 in drawing space, so it fits only words centred on the origin.
// Users therefore move the origin with setTransform() and draw the text at {0, 0}.
const TextStyle kLogoText{
    .size = 78,
    .fill = Fill::linear({0, -34}, {0, 34},
                         {{0, Color::hex(0xFFF7D6)}, {0.5f, palette::kGold}, {1, Color::hex(0xE08A00)}}),
    .shadow = withAlpha(kShadow, 0.6f),
    .shadowOffset = {0, 4},
    .shadowBlur = 4,
    .glow = withAlpha(palette::kGold, 0.45f),
    .glowRadius = 12};

void logo(Painter& p) {
    inBox(p, {10, 22}, 136, logoMark);
    // With a width limit of 275 the word stays between x 156.5 and 431.5, clear of the mark, which
    // ends at 146.
    p.setTransform({294, 92}, 1);
    TextStyle style = kLogoText;
    style.maxWidth = 275;
    p.text("Tilefall", {0, 0}, style);
    p.resetTransform();
}

void loading(Painter& p) {
    const Vec2 c{180, 180};
    p.glow(c, 180, withAlpha(palette::kCyanDeep, 0.35f));
    p.strokeCircle(c, 150, 2, withAlpha(palette::kWhite, 0.10f));
    p.strokeCircle(c, 136, 1, withAlpha(palette::kWhite, 0.06f));
    // A comet sweeping round the ring: thicker, brighter and golder towards its head.
    constexpr float kStart = -200, kSpan = 252, kRadius = 150;
    // The shader gets points in drawing space and softens the comet's sides itself, because
    // shade() paints at full coverage.
    p.shade({0, 0, 360, 360}, [c](Vec2 q) {
        const Vec2 d = q - c;
        const float r = std::sqrt(d.x * d.x + d.y * d.y);
        // The comet is at most 4.5 pixels to either side of the ring, so this skips the angle work
        // without cutting anything off.
        if (std::abs(r - kRadius) > 6) return Color::clear();
        const float angle = std::atan2(d.y, d.x) * 180.f / 3.14159265f;
        // atan2 gives -180 to 180, so adding 720 keeps the fmod argument positive. An angle of 160
        // gives 1080, which wraps to 0, the tail; 52 gives 972, which wraps to 252, the head.
        const float along = std::fmod(angle - kStart + 720.f, 360.f);
        if (along > kSpan) return Color::clear();
        const float t = along / kSpan, half = 1 + 3 * t;
        const float cover = std::clamp(half + 0.5f - std::abs(r - kRadius), 0.f, 1.f);
        return withAlpha(mix(palette::kCyan, palette::kGold, t), (0.1f + 0.9f * t * t) * cover);
    });
    // The head lies at -200 + 252 = 52 degrees, to the lower right as y grows downwards. The disc
    // of radius 5 drawn there hides the comet's straight cut end, which is 8 pixels wide.
    const float head = (kStart + kSpan) * 3.14159265f / 180.f;
    const Vec2 tip = c + Vec2{std::cos(head), std::sin(head)} * kRadius;
    p.glow(tip, 26, withAlpha(palette::kGoldLight, 0.8f));
    p.fillCircle(tip, 5, palette::kWhite);
    inBox(p, {c.x - 45, 60}, 90, logoMark);
    p.setTransform({c.x, 222}, 1);
    TextStyle style = kLogoText;
    style.size = 56;
    style.maxWidth = 240;
    p.text("Tilefall", {0, 0}, style);
    p.resetTransform();
}

}  // namespace

// Nothing is drawn here. The catalogue may run drawers on several threads at once, and again for
// fresh copies or new text, so a drawer must not depend on shared changing state. The order of the
// calls is the order in which spriteNames() lists the names.
void addUiArt(Registry& r) {
    r.add("ui.panel", [] {
        return draw(128, 128, kUiPixelsPerUnit,
                    [](Painter& p) {
                        glassPanel(p, withAlpha(Color::hex(0x18203F), 0.94f),
                                   withAlpha(Color::hex(0x0A0E20), 0.96f), 0.22f);
                    })
            .sliced(44);
    });
    r.add("ui.panel.light", [] {
        return draw(128, 128, kUiPixelsPerUnit,
                    [](Painter& p) {
                        glassPanel(p, withAlpha(Color::hex(0x3A4774), 0.9f),
                                   withAlpha(Color::hex(0x232C4E), 0.92f), 0.35f);
                    })
            .sliced(44);
    });
    r.add("ui.button", [] {
        return button({Color::hex(0xFFFFFF), Color::hex(0xE9EDF4), Color::hex(0xC5CCDA), palette::kWhite,
                       Color::hex(0x8792A8)});
    });
    r.add("ui.button.gold", [] {
        return button({Color::hex(0xFFE9A0), Color::hex(0xF6B92B), Color::hex(0xDB8A0B), Color::hex(0xFFF6D5),
                       Color::hex(0x8F5200)});
    });
    r.add("ui.button.cyan", [] {
        return button({Color::hex(0x9AF6FF), Color::hex(0x28C8EA), Color::hex(0x0E86BE), Color::hex(0xE0FDFF),
                       Color::hex(0x074B7A)});
    });
    r.add("ui.button.grey", [] {
        return button({Color::hex(0x8A93A6), Color::hex(0x5B6477), Color::hex(0x3C4456), Color::hex(0xCBD2DE),
                       Color::hex(0x1F2431)});
    });
    r.add("ui.toggle.off",
          [] { return draw(96, 48, kUiPixelsPerUnit, [](Painter& p) { toggle(p, false); }); });
    r.add("ui.toggle.on", [] { return draw(96, 48, kUiPixelsPerUnit, [](Painter& p) { toggle(p, true); }); });
    r.add("ui.slider.track",
          [] { return draw(240, 20, kUiPixelsPerUnit, sliderTrack).sliced(10, 9, 10, 9); });
    r.add("ui.slider.fill", [] { return draw(240, 20, kUiPixelsPerUnit, sliderFill).sliced(10, 9, 10, 9); });
    r.add("ui.slider.handle", [] { return draw(44, 44, kUiPixelsPerUnit, sliderHandle); });
    r.add("ui.scroll.track", [] { return draw(16, 128, kUiPixelsPerUnit, scrollTrack).sliced(7, 8, 7, 8); });
    r.add("ui.scroll.handle", [] { return draw(16, 64, kUiPixelsPerUnit, scrollHandle).sliced(7, 8, 7, 8); });
    r.add("ui.input", [] { return draw(320, 72, kUiPixelsPerUnit, textField).sliced(24); });
    r.add("ui.lockcover", [] { return draw(200, 120, kUiPixelsPerUnit, lockCover).sliced(100, 22, 22, 22); });
    r.add("ui.vignette", [] { return draw(540, 960, kUiPixelsPerUnit, vignette); });
    r.add("ui.logo", [] { return draw(440, 180, kUiPixelsPerUnit, logo); });
    r.add("ui.loading", [] { return draw(360, 360, kUiPixelsPerUnit, loading); });
}

}  // namespace tf::art::detail
