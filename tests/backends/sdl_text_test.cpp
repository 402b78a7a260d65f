/*
 * Renders short strings with the rasterizer from makeTextRasterizer and judges the pictures by
 * size, colour and alpha, with bounds loose enough for different fonts. The helpers scan a whole
 * picture pixel by pixel. The last test sets the font folder variable before it makes its own
 * rasterizer, so that the lookup fails.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "backends/sdl/sdl_backend.h"
#include "platform/core/log.h"

namespace tf::sdl {
namespace {

// The comparison with exactly 1 leaves out the partly covered pixels along glyph edges.
int opaquePixels(const Image& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += Image::unpack(img.at(x, y)).a == 1;
    return n;
}

// Transparent pixels must be white too: the shape of the text is held in alpha alone.
bool allWhite(const Image& img) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const Color c = Image::unpack(img.at(x, y));
            if (c.r != 1 || c.g != 1 || c.b != 1) return false;
        }
    return true;
}

class SdlText : public ::testing::Test {
protected:
    std::unique_ptr<TextRasterizer> text = makeTextRasterizer();
};

TEST_F(SdlText, RendersWhiteTextWithAlphaCoverage) {
    const ImagePtr img = text->render("Hello", 32, false);
    ASSERT_TRUE(img);
    EXPECT_GT(img->width(), img->height());
    EXPECT_GE(img->height(), 32);
    EXPECT_GT(opaquePixels(*img), 20);
    EXPECT_TRUE(allWhite(*img));
    EXPECT_LT(opaquePixels(*img), img->width() * img->height() / 2);  // coverage, not a filled box
}

TEST_F(SdlText, EmptyStringGivesOneClearPixel) {
    const ImagePtr img = text->render("", 32, true);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width(), 1);
    EXPECT_EQ(img->height(), 1);
    EXPECT_EQ(Image::unpack(img->at(0, 0)).a, 0);
}

TEST_F(SdlText, SizeAndWeightPickDifferentFonts) {
    const ImagePtr small = text->render("Skor", 20, false);
    const ImagePtr large = text->render("Skor", 40, false);
    const ImagePtr bold = text->render("Skor", 40, true);
    // Twice the size should give about twice the height; the factor 3 / 2 leaves room for rounding
    // and font metrics.
    EXPECT_GT(large->height(), small->height() * 3 / 2);
    EXPECT_GT(bold->width(), large->width());
    // Asking again uses the cached font and gives the same picture size.
    EXPECT_EQ(text->render("Skor", 20, false)->width(), small->width());
}

TEST_F(SdlText, ReadsUtf8AsOneGlyphPerCharacter) {
    // Read as Latin-1, the two bytes of "Ş" would come out as two glyphs.
    const int accented = text->render("\xC5\x9E", 32, false)->width();
    const int plain = text->render("S", 32, false)->width();
    // The mark below the letter hardly widens it, while two glyphs would pass this limit. For a
    // plain width of 21 the limit is 31.
    EXPECT_LT(accented, plain * 3 / 2);
}

TEST(SdlTextNoFont, MissingFontLogsOnceAndGivesBlankImages) {
    ::setenv("TILEFALL_FONT_DIR", "/nonexistent/tilefall-fonts", 1);
    // Capturing starts before the rasterizer exists, so an error logged while it is made counts as
    // well as one logged by render.
    Log::Capture log;
    {
        auto text = makeTextRasterizer();
        // Three renders with a single error expected at the end show that the message is not
        // repeated for each string.
        for (int i = 0; i < 3; ++i) {
            const ImagePtr img = text->render("Hello", 24, false);
            ASSERT_TRUE(img);
            EXPECT_EQ(img->width(), 1);
            EXPECT_EQ(Image::unpack(img->at(0, 0)).a, 0);
        }
    }
    ::unsetenv("TILEFALL_FONT_DIR");
    EXPECT_EQ(log.count(LogLevel::Error, "font"), 1);
}

}  // namespace
}  // namespace tf::sdl
