// One picture with every sprite and its name, for checking the art by eye.
#include <algorithm>

#include "art/catalog.h"
#include "art/paint.h"

namespace tf::art {
namespace {

// Lays the catalogue's pictures out in a grid under a title, one cell per name in the order
// spriteNames() gives. Each cell gets a checkerboard, so transparent areas show, then the picture
// from sprite(), then its name and pixel size. Pictures not drawn before are drawn and cached
// along the way.
constexpr int kColumns = 8;
constexpr int kCellW = 180, kCellH = 200;
constexpr int kBoxW = 168, kBoxH = 164;
constexpr int kHeader = 56;

void checkerboard(Painter& p, Rect box) {
    p.fillRect(box, Color::hex(0x2A2F3A));
    const int step = 12;
    for (int y = 0; y * step < box.h; ++y)
        for (int x = 0; x * step < box.w; ++x)
            if ((x + y) % 2 == 0)
                p.fillRect({box.x + x * step, box.y + y * step, std::min<float>(step, box.w - x * step),
                            std::min<float>(step, box.h - y * step)},
                           Color::hex(0x343A47));
}

}  // namespace

ImagePtr contactSheet() {
    const std::vector<std::string> names = spriteNames();
    // Rounds up so a part-filled last row still gets its height: 9 names give 16 / 8 = 2 rows.
    const int rows = int(names.size() + kColumns - 1) / kColumns;
    auto sheet = std::make_shared<Image>(kColumns * kCellW, kHeader + rows * kCellH);
    Painter p(*sheet);
    p.clear(Color::hex(0x151821));
    p.text("Tilefall art catalogue", {sheet->width() / 2.f, kHeader / 2.f},
           {.size = 28, .fill = Color::white()});
    for (std::size_t i = 0; i < names.size(); ++i) {
        const float cx = float(int(i) % kColumns * kCellW), cy = float(kHeader + int(i) / kColumns * kCellH);
        const Rect box{cx + (kCellW - kBoxW) / 2.f, cy + 4, kBoxW, kBoxH};
        checkerboard(p, box);
        const SpritePtr s = sprite(names[i]);
        const Image& img = *s->image;
        // The 1 in the list stops small pictures from being enlarged. One 336 pixels wide and 100
        // high gets 168 / 336 = 0.5 and is centred in its box at half size.
        const float fit = std::min({1.f, box.w / img.width(), box.h / img.height()});
        const float w = img.width() * fit, h = img.height() * fit;
        p.drawImage(img, {box.x + (box.w - w) / 2, box.y + (box.h - h) / 2, w, h});
        const std::string label =
            names[i] + "  " + std::to_string(img.width()) + "x" + std::to_string(img.height());
        p.text(label, {cx + kCellW / 2.f, cy + kBoxH + 18},
               {.size = 13, .bold = false, .fill = Color::hex(0xC8CEDA), .maxWidth = kCellW - 8.f});
    }
    sheet->touch();
    return sheet;
}

}  // namespace tf::art
