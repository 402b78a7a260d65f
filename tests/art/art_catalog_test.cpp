// The art catalogue is looked up by name all over the game: every name must exist and draw a
// sensible, stable picture, and text pictures must follow the rasterizer the app installs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "art/catalog.h"
#include "backends/sdl/sdl_backend.h"
#include "backends/software/png_writer.h"

namespace {

using tf::Color;
using tf::Image;

// Indices start at 0 and count is exclusive, so numbered("bird.", 3) gives bird.0, bird.1 and
// bird.2. A count of 0 gives an empty list.
std::vector<std::string> numbered(const std::string& stem, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(stem + std::to_string(i));
    return names;
}

// The names other parts of the game ask for.
std::vector<std::string> requiredNames() {
    // Names without a series go here one by one. Families that are a stem plus a running number
    // are appended below, so a longer family needs only a larger count.
    std::vector<std::string> names = {"tile.tap.ring",
                                      "field.column.line",
                                      "field.missline",
                                      "star.bar.frame",
                                      "star.bar.fill",
                                      "star.icon",
                                      "cool.badge",
                                      "diamond",
                                      "diamond.popup",
                                      "best.popup",
                                      "heart",
                                      "coin",
                                      "pause.icon",
                                      "play.icon",
                                      "home.icon",
                                      "restart.icon",
                                      "ad.icon",
                                      "speaker.on",
                                      "speaker.off",
                                      "lock",
                                      "check",
                                      "music.note",
                                      "arrow.left",
                                      "arrow.right",
                                      "plus",
                                      "trash",
                                      "save",
                                      "settings.icon",
                                      "wrench.icon",
                                      "ui.panel",
                                      "ui.panel.light",
                                      "ui.button",
                                      "ui.button.gold",
                                      "ui.button.cyan",
                                      "ui.button.grey",
                                      "ui.toggle.off",
                                      "ui.toggle.on",
                                      "ui.slider.track",
                                      "ui.slider.fill",
                                      "ui.slider.handle",
                                      "ui.scroll.track",
                                      "ui.scroll.handle",
                                      "ui.input",
                                      "ui.lockcover",
                                      "ui.vignette",
                                      "ui.loading",
                                      "ui.logo",
                                      "ui.bg.menu",
                                      "ui.bg.melody",
                                      "note.little",
                                      "note.mid",
                                      "note.big",
                                      "note.row",
                                      "note.icon.bg.0",
                                      "note.icon.bg.1"};
    // The counts must follow the catalogue: 10 for tile.long.fill. asks for .0 to .9. The braced
    // list keeps its temporary vectors alive for the whole loop, and its elements are const, so
    // the strings are copied into names rather than moved.
    for (auto& group : {numbered("tile.short.", 3), numbered("tile.long.body.", 2),
                        numbered("tile.long.fill.", 10), numbered("bg.song.", 10), numbered("bird.", 3),
                        numbered("warning.", 7), numbered("bg.melody.game.", 6), numbered("instrument.", 6),
                        numbered("note.button.", 7), numbered("sheet.", 4)})
        names.insert(names.end(), group.begin(), group.end());
    return names;
}

// Searching backwards from position 0 can match only at the very start, so the rest of the string
// is not scanned. An empty prefix matches every string.
bool hasPrefix(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Alpha as a float from 0 to 1. The coordinates must lie inside the picture, because nothing here
// checks them.
float alphaAt(const Image& img, int x, int y) { return Image::unpack(img.at(x, y)).a; }

// Folds the pixels into one number in storage order, so a swapped pair changes the result as well
// as a changed value. The multiplication wraps, which is well defined for unsigned integers. Width
// and height are not mixed in, so this compares pictures already known to have the same shape.
std::uint64_t hashPixels(const Image& img) {
    std::uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < img.width() * img.height(); ++i) h = (h ^ img.pixels()[i]) * 1099511628211ull;
    return h;
}

// Words as solid blocks, so that pictures with text visibly change when one is installed.
class BlockText final : public tf::TextRasterizer {
public:
    // The width follows the number of bytes and the size: four letters at size 20 give 4 * 20 / 2
    // = 40 pixels. The lower limit of 1 keeps an empty string from giving a picture without
    // columns. Each pixel is opaque white, so words cannot be mistaken for background.
    tf::ImagePtr render(std::string_view utf8, int pixelSize, bool) override {
        auto img = std::make_shared<Image>(std::max<int>(1, int(utf8.size()) * pixelSize / 2), pixelSize);
        for (int i = 0; i < img->width() * img->height(); ++i) img->pixels()[i] = Image::pack(Color::white());
        return img;
    }
};

TEST(ArtCatalog, KnowsEveryNameTheGameUses) {
    const std::vector<std::string> known = tf::art::spriteNames();
    // A set drops duplicates, so a name registered twice makes it smaller than the list it was
    // built from.
    const std::set<std::string> unique(known.begin(), known.end());
    EXPECT_EQ(unique.size(), known.size()) << "a name is registered twice";
    // This checks in one direction only: the catalogue may hold names that are not required.
    // EXPECT carries on after a failure, so one run lists every missing name.
    for (const std::string& name : requiredNames()) EXPECT_TRUE(unique.count(name)) << name;
}

TEST(ArtCatalog, EverySpriteDrawsAVisiblePictureOfSensibleSize) {
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& name : tf::art::spriteNames()) {
        // renderSprite draws anew instead of handing out the shared sprite, so the loop exercises
        // the drawing code whatever earlier tests have requested.
        const tf::SpritePtr s = tf::art::renderSprite(name);
        // This has to be an ASSERT, since the next line dereferences the image.
        ASSERT_TRUE(s && s->image) << name;
        const Image& img = *s->image;
        EXPECT_EQ(s->name, name);
        EXPECT_GE(img.width(), 4) << name;
        EXPECT_GE(img.height(), 4) << name;
        EXPECT_LE(img.width(), 1024) << name;
        EXPECT_LE(img.height(), 1024) << name;
        int visible = 0;
        // The flat index is split into a column by remainder and a row by division. Any alpha
        // above zero counts as visible, and more than a fiftieth of the picture must be: a 100 x
        // 100 sprite needs at least 201 such pixels.
        for (int i = 0; i < img.width() * img.height(); ++i)
            visible += alphaAt(img, i % img.width(), i / img.width()) > 0;
        EXPECT_GT(visible, img.width() * img.height() / 50) << name << " is (nearly) empty";
        if (s->sliced()) {
            // Borders 0 and 2 take from the width, 1 and 3 from the height. Each pair must stay
            // strictly below the full size, or no middle would be left to stretch.
            EXPECT_LT(s->border[0] + s->border[2], img.width()) << name;
            EXPECT_LT(s->border[1] + s->border[3], img.height()) << name;
        }
    }
    // The time covers the checks as well as the drawing. It is only printed, so a slow machine
    // cannot fail the test.
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::cout << "[ catalogue ] " << tf::art::spriteNames().size() << " sprites drawn in " << ms << " ms\n";
}

TEST(ArtCatalog, ScalesMatchTheirUse) {
    struct Expect {
        std::string name;
        float worldW, worldH;  // world or canvas units
    };
    // A sample from each kind of use. Tiles are measured against a lane one unit wide, while
    // backgrounds and the vignette must fill a canvas of 540 x 960.
    const Expect table[] = {
        {"tile.short.0", 1, 1.9f},      {"tile.long.body.1", 1, 1},
        {"tile.long.fill.9", 1, 1},     {"note.big", 1, 1},
        {"instrument.3", 1, 1},         {"bg.song.4", 540, 960},
        {"bg.melody.game.5", 540, 960}, {"ui.bg.menu", 540, 960},
        {"ui.vignette", 540, 960},      {"field.missline", 5.625f, 0.5f},
    };
    for (const Expect& e : table) {
        const tf::Vec2 size = tf::art::sprite(e.name)->worldSize();
        // The tolerance is a twentieth of the expected size: 27 units for a width of 540, but only
        // 0.05 for a width of 1. Rounding a picture to whole pixels therefore passes, while a
        // wrong pixels-per-unit value does not.
        EXPECT_NEAR(size.x, e.worldW, e.worldW * 0.05f) << e.name;
        EXPECT_NEAR(size.y, e.worldH, e.worldH * 0.05f) << e.name;
    }
    // These are stretched to sizes other than their own, so they must carry borders that keep
    // their corners in shape.
    for (const char* sliced : {"ui.panel", "ui.panel.light", "ui.button", "ui.button.gold", "ui.input",
                               "ui.lockcover", "note.row", "star.bar.frame"})
        EXPECT_TRUE(tf::art::sprite(sliced)->sliced()) << sliced;
    for (const std::string& name : tf::art::spriteNames())
        if (hasPrefix(name, "bg.") || hasPrefix(name, "ui.bg.")) {
            // The reference does not own the image. It relies on the catalogue keeping the sprite
            // after the returned pointer is gone, which a picture from renderSprite would not
            // have.
            const Image& img = *tf::art::sprite(name)->image;
            EXPECT_FLOAT_EQ(alphaAt(img, 0, 0), 1) << name << " must be opaque";
            // (539, 959) is the last pixel of a 540 x 960 background, so a picture must be at
            // least that large to be read here.
            EXPECT_FLOAT_EQ(alphaAt(img, 539, 959), 1) << name << " must be opaque";
        }
}

// A long tile is built by repeating its segment, so the bottom row meets the top row of the next
// copy. The test measures how much neighbouring rows differ inside the picture and allows the
// wrap-around barely more than that, so strong gradients are judged by their own standard.
TEST(ArtCatalog, LongTileSegmentsRepeatWithoutASeam) {
    for (const std::string& name : tf::art::spriteNames()) {
        if (!hasPrefix(name, "tile.long.")) continue;
        const Image& img = *tf::art::sprite(name)->image;
        const int h = img.height();
        // The largest difference in any channel between two rows, on a scale of 0 to 255. One bad
        // pixel is enough to raise it, where an average would hide a short visible step. A
        // difference of 0.1 counts as 25, because the conversion cuts off the fraction.
        auto rowStep = [&](int a, int b) {
            int worst = 0;
            for (int x = 0; x < img.width(); ++x) {
                const Color p = Image::unpack(img.at(x, a)), q = Image::unpack(img.at(x, b));
                for (float d : {p.r - q.r, p.g - q.g, p.b - q.b, p.a - q.a})
                    worst = std::max(worst, int(std::abs(d) * 255));
            }
            return worst;
        };
        int inside = 0;
        // Starts at 1 because each row is compared with the one above it. If the steepest step
        // inside is 6, the wrap-around may reach 10.
        for (int y = 1; y < h; ++y) inside = std::max(inside, rowStep(y - 1, y));
        EXPECT_LE(rowStep(h - 1, 0), inside + 4) << name << ": bottom row does not lead into the top row";
    }
}

TEST(ArtCatalog, UnknownNameThrowsNamingIt) {
    try {
        tf::art::sprite("tile.square.7");
        // Reached only if nothing was thrown. An exception of another type passes the handler
        // below and is reported by the test framework as a failure.
        FAIL() << "expected std::out_of_range";
    } catch (const std::out_of_range& e) {
        // The name has to be in the message, so that a misspelt request can be traced from a log
        // alone.
        EXPECT_NE(std::string(e.what()).find("tile.square.7"), std::string::npos);
    }
    // An empty name gets no special treatment: it is unknown like any other.
    EXPECT_THROW(tf::art::renderSprite(""), std::out_of_range);
}

TEST(ArtCatalog, RepeatedRequestsShareOneDrawingAndRedrawsMatchIt) {
    const tf::SpritePtr a = tf::art::sprite("bird.2");
    // Compares the handles, not the pixels: a second request must return the very same sprite.
    EXPECT_EQ(tf::art::sprite("bird.2"), a);
    const tf::SpritePtr fresh = tf::art::renderSprite("bird.2");
    EXPECT_NE(fresh->image, a->image);
    // Renderers key their caches on the id, so a separate drawing needs its own even when its
    // pixels are equal. Otherwise one picture's cached copy would stand in for the other.
    EXPECT_NE(fresh->image->id(), a->image->id());
    EXPECT_EQ(hashPixels(*fresh->image), hashPixels(*a->image)) << "drawing must be deterministic";
    // Both sides are fresh drawings, so a random detail that is not repeatable would show up here.
    EXPECT_EQ(hashPixels(*tf::art::renderSprite("bg.song.7")->image),
              hashPixels(*tf::art::renderSprite("bg.song.7")->image));
}

// Tinting multiplies, so only a white source gives back exactly the tint colour. Grey or coloured
// pixels would darken or shift everything drawn with these two.
TEST(ArtCatalog, SolidAndSoftDotAreWhiteForTinting) {
    const Image& solid = *tf::art::solid()->image;
    for (int i = 0; i < solid.width() * solid.height(); ++i)
        EXPECT_EQ(solid.pixels()[i], Image::pack(Color::white()));
    const Image& dot = *tf::art::softDot()->image;
    const Color centre = Image::unpack(dot.at(dot.width() / 2, dot.height() / 2));
    EXPECT_GT(centre.a, 0.9f);
    // With no channel above 1, the product can reach 0.98 only if each of the three is at least
    // 0.98. One comparison therefore covers all of them.
    EXPECT_NEAR(centre.r * centre.g * centre.b, 1, 0.02f);
    EXPECT_FLOAT_EQ(alphaAt(dot, 0, 0), 0);
    // Row 1 on the middle column lies at the rim. The dot must have nearly faded out there, or its
    // square picture would show as a cut edge.
    EXPECT_LT(alphaAt(dot, dot.width() / 2, 1), 0.1f);
}

TEST(ArtCatalog, InstallingTextRedrawsWordPicturesInPlace) {
    BlockText text;
    // The rasterizer is shared by the whole catalogue, so the test sets a known starting point
    // instead of relying on what ran before it.
    tf::art::setTextRasterizer(nullptr);
    const tf::SpritePtr warning = tf::art::sprite("warning.1");
    const tf::SpritePtr coin = tf::art::sprite("coin");
    // The hashes and versions are copied now because the redraw changes the same image objects.
    // Reading them later would compare the new state with itself.
    const std::uint64_t withoutText = hashPixels(*warning->image), coinPixels = hashPixels(*coin->image);
    const auto version = warning->image->version(), coinVersion = coin->image->version();

    tf::art::setTextRasterizer(&text);
    EXPECT_EQ(tf::art::sprite("warning.1"), warning);
    // The sprite and its image stay the same objects, so the higher version is what tells a
    // renderer that its cached copy is out of date.
    EXPECT_GT(warning->image->version(), version);
    EXPECT_NE(hashPixels(*warning->image), withoutText);
    EXPECT_EQ(coin->image->version(), coinVersion) << "pictures without words are left alone";
    EXPECT_EQ(hashPixels(*tf::art::renderSprite("note.button.3")->image),
              hashPixels(*tf::art::renderSprite("note.button.3")->image));

    // Removing the rasterizer redraws once more and must lead back to the wordless picture
    // exactly. It also has to happen before text goes out of scope, since the catalogue was given
    // only a plain pointer.
    tf::art::setTextRasterizer(nullptr);
    EXPECT_EQ(hashPixels(*warning->image), withoutText);
    EXPECT_EQ(hashPixels(*coin->image), coinPixels);
}

// Set TILEFALL_ART_SHEET to a file name to get the sheet, with real text, as a PNG to look at.
TEST(ArtCatalog, ContactSheetHasACellForEverySprite) {
    const tf::ImagePtr sheet = tf::art::contactSheet();
    const std::size_t count = tf::art::spriteNames().size();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->width(), 8 * 180);
    // Adding 7 before dividing by 8 rounds up to whole rows: 17 sprites need (17 + 7) / 8 = 3
    // rows, so at least 600 pixels.
    EXPECT_GE(sheet->height(), int((count + 7) / 8) * 200);
    // The bottom right corner belongs to the last cell, which may hold no sprite. It must still be
    // opaque, so the background has to cover the whole sheet.
    EXPECT_FLOAT_EQ(alphaAt(*sheet, sheet->width() - 1, sheet->height() - 1), 1);

    // getenv returns null for an unset variable, so that is tested before the first character. An
    // empty value also means that no file is written.
    if (const char* file = std::getenv("TILEFALL_ART_SHEET"); file && *file) {
        auto text = tf::sdl::makeTextRasterizer();
        tf::art::setTextRasterizer(text.get());
        EXPECT_TRUE(tf::writePng(*tf::art::contactSheet(), file));
        // Must come before the end of this block, where text is destroyed while the catalogue
        // would still point to it.
        tf::art::setTextRasterizer(nullptr);
    }
}

}  // namespace
