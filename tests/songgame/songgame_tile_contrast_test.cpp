// Song tiles stand out from the field in every music-button look: the WCAG contrast ratio between
// a tile's body and what lies behind it is at least 3:1, measured on the painted frames of the
// real song game (the frame with the tile, and the same frame with the tile taken away).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/ui/camera.h"
#include "platform/ui/image.h"
#include "platform/ui/sprite.h"
#include "songmenu/music_button_table.h"
#include "songmenu/music_menu_controller.h"
#include "support/songgame_test_support.h"

namespace tf::test {
namespace {

double channel(float c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double luminance(std::uint32_t px) {
    const Color c = Image::unpack(px);
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The luminances of the pixels inside a canvas rectangle, sorted.
std::vector<double> luminances(const std::vector<std::uint32_t>& px, int width, const Rect& r) {
    std::vector<double> out;
    for (int y = int(r.y); y < int(r.y + r.h); ++y)
        for (int x = int(r.x); x < int(r.x + r.w); ++x)
            out.push_back(luminance(px[std::size_t(y) * width + x]));
    std::sort(out.begin(), out.end());
    return out;
}
double percentile(const std::vector<double>& sorted, double p) {
    return sorted[std::size_t(p * double(sorted.size() - 1))];
}

// The middle of a tile's picture in canvas pixels (y down): clear of its rounded rim and, for a
// long tile, above its fill.
Rect bodyRect(const GameObject& tile, bool longTile) {
    const auto* sprite = tile.get<SpriteRenderer>();
    const Vec2 size = sprite->size();
    const Vec2 centre = tile.transform.position();
    const Vec2 topLeft = Camera::worldToCanvas({centre.x - size.x / 2, centre.y + size.y / 2});
    const float w = size.x * Camera::pixelsPerUnit(), h = size.y * Camera::pixelsPerUnit();
    return {topLeft.x + w * 0.18f, topLeft.y + h * 0.12f, w * 0.64f, h * (longTile ? 0.4f : 0.7f)};
}

// A tile that is all on screen, below the display and above the miss line, and not yet touched.
GameObject* wholeTileInView(SongGame& game, bool longOnes) {
    for (GameObject* t : longOnes ? game.longTiles() : game.shortTiles()) {
        if (!t->activeInHierarchy() || !t->get<BoxCollider>()->enabled()) continue;
        const Vec2 size = t->get<SpriteRenderer>()->size();
        const Vec2 c = t->transform.position();
        if (c.y + size.y / 2 < 2.4f && c.y - size.y / 2 > -4.4f) return t;
    }
    return nullptr;
}

class TileContrast : public SongGameTest {};

TEST_F(TileContrast, EveryLookKeepsTilesAtLeastThreeToOneAgainstTheField) {
    const auto& buttons = content::musicButtons();
    for (int look = 0; look < int(buttons.size()); ++look) {
        for (const bool longOnes : {false, true}) {
            SCOPED_TRACE("music button " + std::to_string(look) +
                         (longOnes ? ", long tile" : ", short tile"));
            SongGame::chooseLikeTheSongMenu();
            MusicMenuController::selectedMusicValue = look;
            SongGame game;
            GameObject* tile = nullptr;
            for (int f = 0; f < 900 && !tile; ++f) {
                game.runner().step();
                tile = wholeTileInView(game, longOnes);
            }
            ASSERT_NE(tile, nullptr) << "no tile came into view";
            const Rect body = bodyRect(*tile, longOnes);

            auto frame = game.runner().paint();
            const int width = frame->width();
            const std::vector<std::uint32_t> with(frame->pixels(), frame->pixels() + width * frame->height());
            tile->setActive(false);
            frame = game.runner().paint();
            const std::vector<std::uint32_t> behind(frame->pixels(),
                                                    frame->pixels() + width * frame->height());

            const auto tileL = luminances(with, width, body);
            const auto fieldL = luminances(behind, width, body);
            // The tile's darker parts against the brighter parts of the field behind it.
            const double worst = contrast(percentile(tileL, 0.1), percentile(fieldL, 0.9));
            EXPECT_GE(worst, 3.0) << "tile " << percentile(tileL, 0.1) << ", field "
                                  << percentile(fieldL, 0.9);
        }
    }
}

}  // namespace
}  // namespace tf::test
