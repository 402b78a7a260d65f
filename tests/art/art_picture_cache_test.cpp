// The first scene's pictures come from disk on the next start instead of being drawn again: what
// comes back must be the very picture that was drawn, found only by the build and the words that
// drew it, and anything damaged on disk must be drawn again rather than shown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "art/catalog.h"
#include "art/paint.h"
#include "art/picture_cache.h"
#include "backends/sdl/sdl_backend.h"
#include "platform/core/paths.h"

namespace tf::art::detail {
namespace {

namespace fs = std::filesystem;

// A rasterizer whose identity the test chooses. The picture it makes does not depend on the words
// or on the identity, so a difference in what the cache finds can come only from the identity.
class NamedText final : public TextRasterizer {
public:
    explicit NamedText(std::string id) : id_(std::move(id)) {}
    ImagePtr render(std::string_view, int size, bool) override {
        auto img = std::make_shared<Image>(size, size);
        for (int i = 0; i < size * size; ++i) img->pixels()[i] = 0xFFFFFFFFu;
        return img;
    }
    std::string identity() const override { return id_; }

private:
    std::string id_;
};

// A cache folder of its own, and the text rasterizer of the test's choosing.
class PictureCache : public ::testing::Test {
protected:
    // Remembers the global cache folder and rasterizer before changing anything, so that TearDown
    // can put them back. The process id and test name keep runs side by side out of each other's
    // folders, and the removal clears what a stopped run with the same id may have left.
    void SetUp() override {
        previousCache_ = paths::cacheDir();
        previousText_ = activeTextRasterizer();
        dir_ = fs::temp_directory_path() / ("tilefall-pictures-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        paths::overrideCacheDir(dir_);
    }
    // Runs even when an ASSERT ended the test early. The rasterizers are locals of the test body
    // and are gone by now, so the global pointer has to be put back before anything draws text
    // again.
    void TearDown() override {
        setActiveTextRasterizer(previousText_);
        paths::overrideCacheDir(previousCache_);
        fs::remove_all(dir_);
    }

    // Draws the sprite anew with the rasterizer active at this moment and repacks it as the cache
    // stores it. A sprite does not say whether it used words, so the caller has to.
    static Picture drawn(const std::string& name, bool usesText) {
        SpritePtr s = renderSprite(name);
        Picture pic;
        pic.image = s->image;
        pic.pixelsPerUnit = s->pixelsPerUnit;
        for (int i = 0; i < 4; ++i) pic.border[std::size_t(i)] = s->border[i];
        pic.usesText = usesText;
        return pic;
    }

    static void expectSame(const Picture& got, const Picture& want) {
        ASSERT_TRUE(got.image);
        // The sizes are asserted before the comparison, which would read past the smaller picture
        // otherwise. An ASSERT leaves only this helper, so the calling test goes on.
        ASSERT_EQ(got.image->width(), want.image->width());
        ASSERT_EQ(got.image->height(), want.image->height());
        EXPECT_EQ(0, std::memcmp(got.image->pixels(), want.image->pixels(),
                                 4 * std::size_t(want.image->width()) * want.image->height()));
        EXPECT_EQ(got.pixelsPerUnit, want.pixelsPerUnit);
        EXPECT_EQ(got.border, want.border);
        EXPECT_EQ(got.usesText, want.usesText);
    }

    std::vector<fs::path> pictureFiles() const {
        std::vector<fs::path> files;
        std::error_code ec;
        // With the error code, a folder that does not exist yet gives an empty walk instead of an
        // exception, so a test may count files before anything was stored.
        for (const auto& e : fs::recursive_directory_iterator(dir_ / "pictures", ec))
            if (e.is_regular_file()) files.push_back(e.path());
        return files;
    }

    fs::path dir_, previousCache_;
    TextRasterizer* previousText_ = nullptr;
};

// The main menu's large pictures with real words, a nine-sliced button, a world sprite.
TEST_F(PictureCache, WhatComesBackIsThePictureThatWasDrawnPixelForPixel) {
    auto text = sdl::makeTextRasterizer();
    setActiveTextRasterizer(text.get());
    // Pictures with words are not kept when the identity is empty, so missing fonts would
    // otherwise show up below as a puzzling failure to load.
    ASSERT_FALSE(text->identity().empty()) << "the fonts are missing";
    struct Case {
        const char* name;
        bool usesText;
    };
    for (const Case& c : {Case{"ui.bg.menu", false}, Case{"ui.logo", true}, Case{"ui.loading", true},
                          Case{"ui.button.gold", false}, Case{"tile.tap.ring", false}}) {
        SCOPED_TRACE(c.name);
        const Picture want = drawn(c.name, c.usesText);
        // Asking before storing shows that the later hit comes from storePicture and not from
        // something left in the folder.
        EXPECT_FALSE(loadPicture(c.name)) << "nothing was kept yet";
        storePicture(c.name, want);
        const auto got = loadPicture(c.name);
        ASSERT_TRUE(got);
        expectSame(*got, want);
        // The loaded picture must have an image of its own. The same pointer would mean it came
        // from memory and the file was never read.
        EXPECT_NE(got->image.get(), want.image.get());
    }
    // One file for each of the five cases. A temporary file left behind by the writing would raise
    // the count.
    EXPECT_EQ(pictureFiles().size(), 5u) << "only whole pictures stay in the folder";
}

TEST_F(PictureCache, OnlyTheWordsThatDrewAPictureFindItAndWordsOfNoKnownMakeAreNotKept) {
    // Marked as using words, which ties the stored picture to the identity of the rasterizer
    // active when it is stored.
    const Picture want = drawn("ui.panel", true);
    NamedText first("font one"), second("font two"), unknown("");
    setActiveTextRasterizer(&first);
    storePicture("ui.panel", want);
    setActiveTextRasterizer(&second);
    EXPECT_FALSE(loadPicture("ui.panel"));
    setActiveTextRasterizer(nullptr);
    // Having no rasterizer is a state of its own and must not find a picture that has words in it.
    EXPECT_FALSE(loadPicture("ui.panel"));
    setActiveTextRasterizer(&first);
    // Going back to the first identity finds the picture again, so the misses above did not delete
    // or replace it.
    ASSERT_TRUE(loadPicture("ui.panel"));
    expectSame(*loadPicture("ui.panel"), want);

    const std::size_t before = pictureFiles().size();
    setActiveTextRasterizer(&unknown);
    // An empty identity cannot tell one font from another, so storing must do nothing. The file
    // count is compared as well, because a file that is written but never found would still take
    // up space.
    storePicture("ui.panel", want);
    EXPECT_FALSE(loadPicture("ui.panel"));
    EXPECT_EQ(pictureFiles().size(), before);
}

TEST_F(PictureCache, ADamagedFileIsDrawnAgainNotShown) {
    NamedText words("font");
    setActiveTextRasterizer(&words);
    const Picture want = drawn("ui.button.cyan", false);
    storePicture("ui.button.cyan", want);
    const auto files = pictureFiles();
    // Makes sure that front() exists and is the file that holds this picture, since the damage
    // below is done to it directly.
    ASSERT_EQ(files.size(), 1u);
    const fs::path file = files.front();
    const auto size = fs::file_size(file);
    struct Damage {
        const char* what;
        void (*apply)(const fs::path&, std::uintmax_t);
    };
    for (const Damage& d : {
             // One missing byte is the hardest case of a short file: the header is whole and
             // nearly all pixels are there, so only a check of the exact length notices it.
             Damage{"cut short", [](const fs::path&f, std::uintmax_t n) { fs::resize_file(f, n - 1); }},
             Damage{"grown",
                    [](const fs::path&f, std::uintmax_t) { std::ofstream(f, std::ios::app) << "x"; }},
             Damage{"another header",
                    [](const fs::path&f, std::uintmax_t) {
                        // Opening for both reading and writing keeps the content, so only the
                        // first 8 bytes change and the length stays right. Opening for writing
                        // alone would empty the file and repeat another case.
                        std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
                        io.write("NOTAPICT", 8);
                    }},
             Damage{"empty", [](const fs::path&f, std::uintmax_t) { fs::resize_file(f, 0); }},
         }) {
        SCOPED_TRACE(d.what);
        // Stores the picture again for each case, which also shows that a damaged file is
        // replaced. The load that follows proves the file was good before this damage.
        storePicture("ui.button.cyan", want);
        ASSERT_TRUE(loadPicture("ui.button.cyan"));
        d.apply(file, size);
        EXPECT_FALSE(loadPicture("ui.button.cyan"));
    }
    // A name that could step out of the folder is neither kept nor looked for.
    storePicture("../escape", want);
    EXPECT_FALSE(loadPicture("../escape"));
    EXPECT_FALSE(fs::exists(dir_ / "escape.pixels"));
}

TEST_F(PictureCache, FoldersOfOtherBuildsGoOnceThereAreMoreThanAFew) {
    NamedText words("font");
    setActiveTextRasterizer(&words);
    // The other folders get times a day back and a minute apart, so their order by age is fixed:
    // the one ending in 5 is the newest of them, and this build's folder is newer than all six.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (int i = 0; i < 6; ++i) {
        const fs::path other = dir_ / "pictures" / ("000000000000000" + std::to_string(i));
        fs::create_directories(other);
        std::ofstream(other / "solid.pixels") << "from another build";
        // The time is set last, because creating a file inside a folder changes the folder's own
        // time.
        fs::last_write_time(other, old + std::chrono::minutes(i));
    }
    // Storing is what starts the clearing, so no separate call is needed. Seven folders exist at
    // that point.
    storePicture("solid", drawn("solid", false));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_ / "pictures"))
        left.push_back(e.path().filename().string());
    // This build's folder and the three newest others remain, so going back and forth between a
    // few builds does not lose their pictures.
    EXPECT_EQ(left.size(), 4u);
    // The newest of the others stay beside this build's.
    for (const char* kept : {"0000000000000005", "0000000000000004", "0000000000000003"})
        EXPECT_TRUE(fs::exists(dir_ / "pictures" / kept)) << kept;
    // The other folders hold a solid.pixels too, but with content that is no picture. The load
    // must take the one from this build's folder, which the clearing has to leave alone.
    ASSERT_TRUE(loadPicture("solid"));
}

}  // namespace
}  // namespace tf::art::detail
