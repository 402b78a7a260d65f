// Full-screen backgrounds: one per music button for the song game, the menus, and one per
// instrument for the melody game. Each starts from one shaded pass (gradient, glows, vignette)
// and adds a few light motifs on top.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "art/catalog.h"
#include "art/figures.h"
#include "art/instruments.h"
#include "art/palette.h"
#include "art/registry.h"
#include "platform/core/random.h"
#include "platform/ui/pixel.h"

namespace tf::art::detail {
namespace {

// Each public picture is a function that addBackgroundArt registers under a string key. When run,
// it calls draw with a canvas of this size and a painter callback. The callback starts with
// paintBackdrop, which writes an opaque colour to each pixel, so motifs such as bokeh, waves and
// stardust have to follow it. The motifs share the painter's feather and opacity state and put
// both back to 1 when done. Their random placement comes from fixed seeds.
constexpr int kW = 540, kH = 960;

// Light is added to the gradient, not blended over it. It falls to nothing at the radius, so a
// centre outside the canvas still works as long as the radius reaches in.
struct Light {
    Vec2 at;
    float radius;
    Color color;  // alpha is the strength at the centre
};

// A spot-light cone from the top edge, widening downwards.
struct Beam {
    // The centre line sits at x on the top edge and at x + lean where the beam ends. The
    // half-width grows from 12 to 12 + spread over the same distance.
    float x, lean, spread;
    Color color;
};

// The backgrounds fill this by position, so the order of the fields is part of its use: a field
// inserted in the middle would shift the values after it.
struct Backdrop {
    Color top, middle, bottom;
    std::vector<Light> lights;
    float vignette = 0.55f;
    std::vector<Beam> beams;
};

// Lights and beams can push a channel above 1 and the noise can push it below 0, so clamping comes
// before the conversion. Adding 0.5 turns truncation into rounding to nearest.
std::uint32_t toByte(float v) { return std::uint32_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

// The order matters: gradient first, then the added lights and beams, then the vignette, which
// therefore darkens the lights near the edges as well.
Color backdropAt(const Backdrop& b, float x, float y) {
    const float t = y / kH;
    Color c = t < 0.5f ? lerp(b.top, b.middle, t * 2) : lerp(b.middle, b.bottom, (t - 0.5f) * 2);
    for (const Light& l : b.lights) {
        const float dx = (x - l.at.x) / l.radius, dy = (y - l.at.y) / l.radius;
        // Squaring the distance avoids a root, and squaring k makes the glow meet its rim without
        // a visible edge. Halfway out k is 0.75, so a light of alpha 0.24 adds 0.5625 * 0.24 =
        // 0.135 of its colour.
        const float k = 1 - (dx * dx + dy * dy);
        if (k <= 0) continue;
        const float w = k * k * l.color.a;
        c.r += l.color.r * w, c.g += l.color.g * w, c.b += l.color.b * w;
    }
    // Depth reaches 1 at y = 768, four fifths of the way down. The factor 1 - depth below has
    // faded each beam to nothing by then.
    const float depth = std::clamp(y / (kH * 0.8f), 0.f, 1.f);
    for (const Beam& beam : b.beams) {
        const float centre = beam.x + beam.lean * depth, half = 12 + beam.spread * depth;
        float k = 1 - std::abs(x - centre) / half;
        if (k <= 0) continue;
        // The cubic smooths the profile across the beam, flat at the centre and at the sides,
        // where a plain linear falloff would show a crease.
        k = k * k * (3 - 2 * k) * (1 - depth) * beam.color.a;
        c.r += beam.color.r * k, c.g += beam.color.g * k, c.b += beam.color.b * k;
    }
    // Both axes run from -1 to 1, with the horizontal one weighted less. Inside r = 0.6 nothing is
    // darkened. A corner has r of about 1.34, which clamps to full strength, so a vignette of 0.55
    // leaves 45% of the brightness there.
    const float vx = (x - kW / 2.f) / (kW / 2.f), vy = (y - kH / 2.f) / (kH / 2.f);
    const float r = std::sqrt(vx * vx * 0.8f + vy * vy);
    float v = std::clamp((r - 0.6f) / 0.7f, 0.f, 1.f);
    v = 1 - b.vignette * v * v;
    return {c.r * v, c.g * v, c.b * v, 1};
}

// The backdrop is smooth, so it is worked out on a coarse grid and interpolated; a little ordered
// noise keeps the 8-bit gradients from banding.
void paintBackdrop(Painter& p, const Backdrop& b) {
    // The grid is 137 by 242 points, about 33,000 evaluations in place of 518,400. The extra 2
    // leaves room for the right and lower neighbours: the last pixel column, 539, has gx = 134 and
    // reads 135.
    constexpr int kStep = 4;
    constexpr int gw = kW / kStep + 2, gh = kH / kStep + 2;
    std::vector<Color> grid(std::size_t(gw) * gh);
    for (int gy = 0; gy < gh; ++gy)
        for (int gx = 0; gx < gw; ++gx)
            grid[std::size_t(gy) * gw + gx] = backdropAt(b, gx * kStep + 0.5f, gy * kStep + 0.5f);
    // The 16 thresholds become offsets of just under half a byte step either way, averaging almost
    // zero, so overall brightness holds. A channel worth 10.25 steps rounds up to 11 where the
    // entry is 12 or more, which is 4 pixels in 16, and so looks like 10.25 from afar.
    static constexpr float kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    Image& img = p.image();
    for (int y = 0; y < kH; ++y) {
        const int gy = y / kStep;
        const float ty = float(y % kStep) / kStep;
        for (int x = 0; x < kW; ++x) {
            const int gx = x / kStep;
            const float tx = float(x % kStep) / kStep;
            const Color& c00 = grid[std::size_t(gy) * gw + gx];
            const Color& c10 = grid[std::size_t(gy) * gw + gx + 1];
            const Color& c01 = grid[std::size_t(gy + 1) * gw + gx];
            const Color& c11 = grid[std::size_t(gy + 1) * gw + gx + 1];
            const Color c = lerp(lerp(c00, c10, tx), lerp(c01, c11, tx), ty);
            const float noise = (kBayer[y & 3][x & 3] / 16.f - 0.47f) / 255.f;
            img.set(x, y, pixel::make(toByte(c.r + noise), toByte(c.g + noise), toByte(c.b + noise), 255u));
        }
    }
}

// Three faint beams in a lightened tint. Each starts at least 60 units in from the sides but may
// lean up to 120 either way, so its lower end can leave the canvas.
std::vector<Beam> stageBeams(Color tint, std::uint64_t seed) {
    Random rng(seed);
    std::vector<Beam> beams;
    for (int i = 0; i < 3; ++i) {
        const float x = rng.range(60.f, kW - 60.f), spread = rng.range(90.f, 160.f),
                    lean = rng.range(-120.f, 120.f);
        beams.push_back({x, lean, spread, withAlpha(lighter(tint, 0.3f), 0.09f)});
    }
    return beams;
}

// Soft discs of mixed size and blur. Each draw moves the generator on, so adding or removing one
// changes the discs that follow it.
void bokeh(Painter& p, Color tint, int count, std::uint64_t seed) {
    Random rng(seed);
    for (int i = 0; i < count; ++i) {
        const Vec2 c{rng.range(-20.f, kW + 20.f), rng.range(60.f, kH - 40.f)};
        const float r = rng.range(10.f, 50.f);
        const Color col =
            withAlpha(mix(tint, palette::kWhite, rng.range(0.f, 0.5f)), rng.range(0.04f, 0.12f));
        p.setFeather(rng.range(2.f, 10.f));
        p.fillCircle(c, r, col);
        // Every third disc gets a rim at 1.6 times its own alpha, at most about 0.19.
        if (i % 3 == 0) p.strokeCircle(c, r, 1.5f, withAlpha(col, col.a * 1.6f));
    }
    // The feather stays set on the painter, so without this reset whatever is drawn next would be
    // blurred.
    p.setFeather(1);
}

// Start points reach beyond the left and bottom edges so that some streaks enter from outside.
void streaks(Painter& p, Color tint, std::uint64_t seed) {
    Random rng(seed);
    for (int i = 0; i < 9; ++i) {
        const float x = rng.range(-200.f, float(kW)), y = rng.range(200.f, kH + 200.f);
        const float len = rng.range(300.f, 700.f);
        // The factors are the cosine and sine of 60 degrees, so len is the streak's true length.
        // Subtracting from y makes it rise to the right.
        const Vec2 a{x, y}, b{x + len * 0.5f, y - len * 0.866f};
        const float alpha = rng.range(0.06f, 0.16f);
        const Fill f = Fill::linear(a, b,
                                    {{0, withAlpha(tint, 0)},
                                     {0.5f, withAlpha(lighter(tint, 0.4f), alpha)},
                                     {1, withAlpha(tint, 0)}});
        // A sharp core comes first, then a wide blurred pass at half strength for the halo. Both
        // use the same gradient, so they fade out together at the ends.
        p.line(a, b, rng.range(1.2f, 3.f), f);
        p.setFeather(14);
        p.line(a, b, 10, f.withAlpha(0.5f));
        p.setFeather(1);
    }
}

// Each line has its own phase and period. When the amplitude is large against the spacing, as with
// 34 and 22 for the songs, neighbouring lines cross. centreY is the first line's height; the
// others lie below it.
void waves(Painter& p, Color tint, float centreY, int count, float spacing, float amplitude,
           std::uint64_t seed) {
    Random rng(seed);
    for (int i = 0; i < count; ++i) {
        const float phase = rng.range(0.f, 6.28f), period = rng.range(380.f, 620.f);
        std::vector<Vec2> pts;
        // The points run 20 units past both sides, which keeps the ends of the stroke out of view.
        for (int x = -20; x <= kW + 20; x += 10) {
            pts.push_back(
                {float(x), centreY + i * spacing + amplitude * std::sin(x / period * 6.2832f + phase)});
        }
        const float alpha = 0.07f + 0.03f * float(i % 3);
        p.strokePolyline(pts, 2, withAlpha(lighter(tint, 0.3f), alpha), false);
    }
}

// count sets only the small dots; six larger sparkles are added whatever its value, and they stay
// out of the bottom 200 units.
void stardust(Painter& p, Color tint, int count, std::uint64_t seed) {
    Random rng(seed);
    for (int i = 0; i < count; ++i) {
        const Vec2 c{rng.range(0.f, float(kW)), rng.range(0.f, float(kH))};
        const Color col = withAlpha(mix(palette::kWhite, tint, rng.range(0.f, 0.6f)), rng.range(0.15f, 0.7f));
        p.fillCircle(c, rng.range(0.7f, 2.f), col);
    }
    for (int i = 0; i < 6; ++i) {
        figures::sparkle(p, {rng.range(20.f, kW - 20.f), rng.range(40.f, kH - 200.f)}, rng.range(10.f, 20.f),
                         withAlpha(palette::kWhite, rng.range(0.35f, 0.8f)));
    }
}

// index must be 0 to 9, since it picks the theme unchecked. The accent is the theme five places
// on, wrapping round: 7 pairs with 2.
void songBackground(Painter& p, int index) {
    const Color c = palette::kThemes[std::size_t(index)];
    const Color accent = palette::kThemes[std::size_t((index + 5) % 10)];
    // Steps of 17 leave room for the offsets up to 4 used below, so no two songs share a seed.
    // Song 3 has 1051 for its beams, 1052 for its bokeh and 1055 for its stardust.
    const std::uint64_t seed = 1000 + std::uint64_t(index) * 17;
    paintBackdrop(p, {Color::hex(0x03050C),
                      mix(Color::hex(0x070A16), c, 0.08f),
                      mix(Color::hex(0x06070C), c, 0.22f),
                      {{{270, 880}, 600, withAlpha(c, 0.24f)},
                       {{460, 120}, 380, withAlpha(accent, 0.08f)},
                       {{60, 420}, 300, withAlpha(c, 0.05f)}},
                      0.6f,
                      stageBeams(c, seed)});
    switch (index % 3) {
        case 0:
            bokeh(p, c, 26, seed + 1);
            break;
        case 1:
            streaks(p, c, seed + 2);
            break;
        default:
            waves(p, c, 600, 7, 22, 34, seed + 3);
            break;
    }
    stardust(p, c, 60, seed + 4);
}

void menuBackground(Painter& p) {
    paintBackdrop(p, {Color::hex(0x04060F),
                      Color::hex(0x0A1030),
                      Color::hex(0x101846),
                      {{{70, 880}, 520, withAlpha(palette::kGold, 0.24f)},
                       {{500, 120}, 440, withAlpha(palette::kCyan, 0.18f)},
                       {{270, 500}, 320, withAlpha(Color::hex(0x8B5CF6), 0.08f)}},
                      0.55f,
                      {}});
    // Dividers at 135, 270 and 405 split the width into four columns, each shifted by half its
    // thickness to centre it.
    for (int i = 1; i < 4; ++i)
        p.fillRect({i * 135.f - 0.75f, 0, 1.5f, float(kH)}, withAlpha(palette::kWhite, 0.035f));
    // Tiles caught mid-fall in the four columns, each trailing light.
    struct Ghost {
        int column;
        float y, h;
        Color tint;
        float alpha;
    };
    const Ghost ghosts[] = {
        {0, 150, 170, palette::kCyan, 0.12f},      {1, 560, 190, palette::kGold, 0.14f},
        {2, 60, 150, Color::hex(0xC4B5FD), 0.10f}, {2, 700, 170, palette::kCyan, 0.10f},
        {3, 360, 180, palette::kGold, 0.12f},      {0, 720, 140, Color::hex(0xC4B5FD), 0.08f}};
    for (const Ghost& g : ghosts) {
        // A 91-wide tile with 22 on either side fills the 135-wide column exactly.
        const float x = g.column * 135.f + 22, w = 91;
        // The trail ends at the tile's top edge with 0.7 of the alpha, the value the tile's own
        // gradient starts from, so the two join without a step.
        p.fillRoundRect(
            {x + 25, g.y - 160, w - 50, 160}, 10,
            Fill::linear({0, g.y - 160}, {0, g.y}, withAlpha(g.tint, 0), withAlpha(g.tint, g.alpha * 0.7f)));
        p.fillRoundRect({x, g.y, w, g.h}, 14,
                        Fill::linear({0, g.y}, {0, g.y + g.h}, withAlpha(g.tint, g.alpha * 0.7f),
                                     withAlpha(g.tint, g.alpha * 0.2f)));
        p.strokeRoundRect({x, g.y, w, g.h}, 14, 1.5f, withAlpha(lighter(g.tint, 0.3f), g.alpha * 2.2f));
    }
    bokeh(p, palette::kCyan, 14, 78);
    stardust(p, palette::kGold, 70, 79);
}

void melodyMenuBackground(Painter& p) {
    paintBackdrop(p, {Color::hex(0x07040F),
                      Color::hex(0x1A0D36),
                      Color::hex(0x2A1152),
                      {{{80, 300}, 420, withAlpha(Color::hex(0xE040FB), 0.18f)},
                       {{470, 820}, 460, withAlpha(palette::kCyan, 0.14f)},
                       {{270, 540}, 300, withAlpha(Color::hex(0x8B5CF6), 0.10f)}},
                      0.55f,
                      {}});
    // A staff of five lines flowing across the screen, with notes riding on it.
    auto staffY = [](float x, int line) { return 500 + line * 16 + 46 * std::sin(x / 540 * 6.2832f + 0.6f); };
    // Each line is stroked twice, first wide and blurred for a glow, then thin and sharp.
    for (int line = 0; line < 5; ++line) {
        std::vector<Vec2> pts;
        for (int x = -10; x <= kW + 10; x += 8) pts.push_back({float(x), staffY(float(x), line)});
        p.setFeather(8);
        p.strokePolyline(pts, 6, withAlpha(Color::hex(0xC4B5FD), 0.06f), false);
        p.setFeather(1);
        p.strokePolyline(pts, 1.6f, withAlpha(Color::hex(0xE9D5FF), 0.22f), false);
    }
    const float noteX[] = {70, 150, 235, 320, 400, 480};
    const int noteLine[] = {3, 1, 2, 0, 2, 1};
    for (int i = 0; i < 6; ++i) {
        const float x = noteX[i], y = staffY(x, noteLine[i]);
        const Color c = palette::kNotes[std::size_t(i)];
        p.glow({x, y}, 40, withAlpha(c, 0.25f));
        // Only the figure is dimmed; the glow above is already drawn. The opacity has to return to
        // 1 or the next note's glow would fade too.
        p.setOpacity(0.75f);
        inBox(p, {x - 26, y - 52}, 60, [c](Painter& q) { figures::musicNote(q, c); });
        p.setOpacity(1);
    }
    bokeh(p, Color::hex(0xE040FB), 18, 88);
    stardust(p, Color::hex(0xE9D5FF), 70, 89);
}

struct InstrumentLook {
    Color top, middle, bottom, accent;
};

// The position in this table is the instrument index, which also selects the case in
// instrumentMotif and the drawing in figures::instrument, so all three must keep the same order.
const InstrumentLook kInstrumentLooks[] = {
    {Color::hex(0x040818), Color::hex(0x0C1846), Color::hex(0x1A2C6E), Color::hex(0x93C5FD)},  // piano
    {Color::hex(0x0C0603), Color::hex(0x2A1408), Color::hex(0x4A2410), Color::hex(0xFDBA74)},  // guitar
    {Color::hex(0x10030A), Color::hex(0x2C0A1C), Color::hex(0x4C1030), Color::hex(0xFDA4AF)},  // violin
    {Color::hex(0x020F0E), Color::hex(0x063632), Color::hex(0x0B5C55), Color::hex(0x5EEAD4)},  // flute
    {Color::hex(0x090516), Color::hex(0x22114A), Color::hex(0x3B1F6E), Color::hex(0xD8B4FE)},  // harp
    {Color::hex(0x100702), Color::hex(0x361806), Color::hex(0x5C2A0A), Color::hex(0xFCD34D)},  // marimba
};

void instrumentMotif(Painter& p, int index, Color accent) {
    switch (index) {
        case 0:  // a keyboard glowing along the bottom edge
            // Fifteen keys at a pitch of 36 span the 540 width exactly, and they run past the
            // bottom edge so that their lower ends are cut off.
            for (int i = 0; i < 15; ++i)
                p.strokeRoundRect({i * 36.f + 2, 840, 32, 140}, 4, 1.5f, withAlpha(accent, 0.12f));
            for (int i = 0; i < 15; ++i)
                if (i % 7 != 2 && i % 7 != 6)
                    p.fillRoundRect({i * 36.f + 24, 840, 20, 80}, 3, withAlpha(Color::hex(0x000000), 0.35f));
            break;
        case 1:  // strings running across the screen
            for (int i = 0; i < 6; ++i) {
                const float x = 150 + i * 48.f;
                p.line({x - 120, -10}, {x + 120, kH + 10.f}, 1.2f + i * 0.3f, withAlpha(accent, 0.10f));
            }
            break;
        case 2:  // scrolls like the violin's f-holes
            for (int i = 0; i < 5; ++i) {
                const float y = 150 + i * 170.f, x = i % 2 == 0 ? 90.f : 450.f;
                p.arc({x, y}, 60, 2, 0, 270, withAlpha(accent, 0.10f));
                p.arc({x, y}, 34, 2, 90, 360, withAlpha(accent, 0.08f));
            }
            break;
        case 3:
            waves(p, accent, 300, 6, 70, 40, 303);
            break;  // breath of wind
        case 4:     // harp strings
            for (int i = 0; i < 12; ++i) {
                const float x = 30 + i * 44.f;
                p.setFeather(10);
                p.line({x, 0}, {x, float(kH)}, 6, withAlpha(accent, 0.04f));
                p.setFeather(1);
                p.line({x, 0}, {x, float(kH)}, 1.2f, withAlpha(accent, 0.12f));
            }
            break;
        default:  // marimba bars stepping down the screen
            for (int i = 0; i < 7; ++i) {
                // All the bars stand on y = 900 and each is 22 shorter than the last, from 240
                // down to 108, so their tops step down to the right.
                const float h = 240 - i * 22.f;
                p.fillRoundRect({20 + i * 74.f, 900 - h, 56, h}, 10,
                                withAlpha(palette::kNotes[std::size_t(i)], 0.08f));
            }
            break;
    }
}

// index must be 0 to 5, because the look is read from the table without a check.
void melodyGameBackground(Painter& p, int index) {
    const InstrumentLook& look = kInstrumentLooks[index];
    paintBackdrop(p, {look.top,
                      look.middle,
                      look.bottom,
                      {{{270, 900}, 560, withAlpha(look.accent, 0.20f)},
                       {{420, 160}, 360, withAlpha(look.accent, 0.08f)}},
                      0.6f,
                      {}});
    instrumentMotif(p, index, look.accent);
    // The instrument is a faint watermark, centred across: 70 + 400 + 70 = 540.
    p.setOpacity(0.07f);
    inBox(p, {70, 260}, 400, [index](Painter& q) { figures::instrument(q, index); });
    p.setOpacity(1);
    p.setOpacity(0.7f);
    bokeh(p, look.accent, 12, 500 + std::uint64_t(index));
    p.setOpacity(1);
    stardust(p, look.accent, 50, 600 + std::uint64_t(index));
}

}  // namespace

void addBackgroundArt(Registry& r) {
    for (int i = 0; i < 10; ++i) {
        // The index is captured by value in both lambdas because the loop variable is gone by the
        // time a stored function runs.
        r.add("bg.song." + std::to_string(i),
              [i] { return draw(kW, kH, kUiPixelsPerUnit, [i](Painter& p) { songBackground(p, i); }); });
    }
    r.add("ui.bg.menu", [] { return draw(kW, kH, kUiPixelsPerUnit, menuBackground); });
    r.add("ui.bg.melody", [] { return draw(kW, kH, kUiPixelsPerUnit, melodyMenuBackground); });
    // The count must match the rows of kInstrumentLooks; a higher one would read past the table's
    // end when that picture is drawn.
    for (int i = 0; i < 6; ++i) {
        r.add("bg.melody.game." + std::to_string(i), [i] {
            return draw(kW, kH, kUiPixelsPerUnit, [i](Painter& p) { melodyGameBackground(p, i); });
        });
    }
}

}  // namespace tf::art::detail
