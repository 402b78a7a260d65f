// Pages of the melody maker's picture list: well-known tunes as simple sheet music, each note
// coloured like its solfège button and named underneath, so players can copy them note by note.
#include <string>
#include <vector>

#include "art/catalog.h"
#include "art/figures.h"
#include "art/palette.h"
#include "art/registry.h"

namespace tf::art::detail {
namespace {

// Paints simple sheet music, one card per tune. addSheetArt only registers a drawer for each
// index; when one runs, sheet lays down the card, title and page number, then calls staff once for
// each half of the tune. A note's enum value picks its name, its colour and its height on the
// staff, so reordering the notes changes all three.
enum Note { Do, Re, Mi, Fa, Sol, La, Si };
const char* const kNames[] = {"Do", "Re", "Mi", "Fa", "Sol", "La", "Si"};

struct Tune {
    const char* title;
    // Eight notes are the most that fit, because staff neither wraps nor squeezes a longer row.
    std::vector<Note> first, second;  // one staff each
};

const Tune kTunes[] = {
    {"Twinkle, Twinkle", {Do, Do, Sol, Sol, La, La, Sol}, {Fa, Fa, Mi, Mi, Re, Re, Do}},
    {"Ode to Joy", {Mi, Mi, Fa, Sol, Sol, Fa, Mi, Re}, {Do, Do, Re, Mi, Mi, Re, Re}},
    {"Fr\xC3\xA8re Jacques", {Do, Re, Mi, Do, Do, Re, Mi, Do}, {Mi, Fa, Sol, Mi, Fa, Sol}},
    {"Jingle Bells", {Mi, Mi, Mi, Mi, Mi, Mi}, {Mi, Sol, Do, Re, Mi}},
};

constexpr int kW = 480, kH = 320;
constexpr float kLineGap = 10;
constexpr float kStaffLeft = 34, kStaffRight = 448;
const Color kInk = Color::hex(0x1E2A4A);

// Draws one staff whose top line is at `top`; the bottom line is Mi and each step is half a gap.
void staff(Painter& p, float top, const std::vector<Note>& notes) {
    for (int i = 0; i < 5; ++i)
        p.fillRect({kStaffLeft, top + i * kLineGap - 0.6f, kStaffRight - kStaffLeft, 1.2f},
                   withAlpha(kInk, 0.55f));
    p.fillRect({kStaffLeft, top, 1.5f, 4 * kLineGap}, withAlpha(kInk, 0.7f));
    p.fillRect({kStaffRight - 1.5f, top, 1.5f, 4 * kLineGap}, withAlpha(kInk, 0.7f));
    inBox(p, {kStaffLeft + 4, top - 4}, 46,
          [](Painter& q) { figures::musicNote(q, withAlpha(kInk, 0.85f)); });
    const float bottom = top + 4 * kLineGap;
    // Eight places are seven steps apart: the first is at 104, the step is 324 / 7 or about 46.3,
    // and the eighth lands at 428, 20 short of the staff's end.
    const float first = kStaffLeft + 70, step = (kStaffRight - 20 - first) / 7;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const Note n = notes[i];
        const float x = first + float(i) * step;
        // y grows downwards. Sol is two steps above Mi and sits 10 over the bottom line; Do is two
        // steps below and sits 10 under it.
        const float y = bottom - (int(n) - int(Mi)) * kLineGap / 2;
        const Color c = palette::kNotes[std::size_t(n)];
        // Do falls a whole gap below the staff, so it needs a short line of its own.
        if (n == Do) p.line({x - 11, y}, {x + 11, y}, 1.4f, withAlpha(kInk, 0.7f));
        p.line({x + 6, y - 1}, {x + 6, y - 32}, 1.8f, kInk);
        // The larger dark ellipse goes first, so a rim of it shows round the coloured head and
        // both cover the foot of the stem.
        p.fillEllipse({x, y}, {7.5f, 5.6f}, darker(c, 0.45f), -20);
        p.fillEllipse({x, y}, {6.2f, 4.4f}, c, -20);
        p.fillEllipse({x - 2, y - 1.5f}, {2.4f, 1.3f}, withAlpha(palette::kWhite, 0.7f), -20);
        p.text(kNames[n], {x, bottom + 24}, {.size = 15, .fill = darker(c, 0.35f), .maxWidth = step - 4});
    }
}

void sheet(Painter& p, int index) {
    const Tune& tune = kTunes[index];
    const Rect card{6, 6, kW - 12.f, kH - 12.f};
    p.dropShadow(card, 22, {0, 4}, 10, withAlpha(Color::hex(0x000000), 0.5f));
    p.fillRoundRect(
        card, 22,
        Fill::linear({0, card.y}, {0, card.y + card.h}, Color::hex(0xFFF9EC), Color::hex(0xF0E4C8)));
    p.strokeRoundRect({card.x + 8, card.y + 8, card.w - 16, card.h - 16}, 16, 1.2f,
                      withAlpha(palette::kGoldDeep, 0.35f));
    p.text(tune.title, {kW / 2.f, 44}, {.size = 26, .fill = kInk, .maxWidth = 380});
    p.fillRect({kW / 2.f - 40, 62, 80, 2}, withAlpha(palette::kGold, 0.8f));
    staff(p, 100, tune.first);
    staff(p, 206, tune.second);
    // The total is fixed text and must agree with kTunes and with the loop in addSheetArt.
    p.text(std::to_string(index + 1) + " / 4", {kW - 44.f, kH - 24.f},
           {.size = 13, .bold = false, .fill = withAlpha(kInk, 0.6f)});
}

}  // namespace

void addSheetArt(Registry& r) {
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value because the drawer runs after the loop has ended.
        r.add("sheet." + std::to_string(i),
              [i] { return draw(kW, kH, kUiPixelsPerUnit, [i](Painter& p) { sheet(p, i); }); });
    }
}

}  // namespace tf::art::detail
