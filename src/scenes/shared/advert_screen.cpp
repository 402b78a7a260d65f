// How our house adverts look: the full-screen advert (the creative's picture, title and text, a
// countdown and then a close button) and the banner strip at the bottom of the menus. Each
// creative presents something of the game itself, drawn from the game's own art.
#include <string>
#include <vector>

#include "content/ads_tables.h"
#include "platform/net/ads.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/ui.h"
#include "scenes/shared/melody_parts.h"
#include "scenes/shared/widgets.h"
#include "songmenu/music_button_table.h"
#include "soundgen/content_sounds.h"

namespace tf {

namespace {

const Color kGoldText = Color::hex(0xFFE08A);
const Color kSoftText = Color::hex(0xDCEBFF);
const Color kVioletTint = Color::hex(0x9D8CFF);

// The instrument menu's instrument `i`: its picture, and its index in the content table.
const melody_scene::Instrument* instrumentOf(int i) {
    // An index outside the list gives nullptr, so callers have to test the result. The pointer
    // goes into the shared list, which is built once and then stays in place.
    const auto& list = melody_scene::instruments();
    return i >= 0 && i < int(list.size()) ? &list[std::size_t(i)] : nullptr;
}
std::string instrumentPicture(int i) {
    const auto* in = instrumentOf(i);
    // The picture is named by the instrument's art number and not by `i`, because the list skips
    // table entries that have no picture. An index outside the list falls back to picture 0.
    return "instrument." + std::to_string(in ? in->art : 0);
}

// The theme of a music button, or theme 0 when the index is outside the table, so that a creative
// with an odd target still gets some scenery.
int themeOfButton(int button) {
    const auto& buttons = content::musicButtons();
    if (button < 0 || button >= int(buttons.size())) return 0;
    return buttons[std::size_t(button)].theme;
}

// Lines of at most `width` characters, broken between words.
std::vector<std::string> wrap(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line, word;
    // Moves the finished word onto the current line, closing that line first when a space and the
    // word would pass `width`. With a width of 10, "hello big world" gives "hello big" (5 + 1 + 3
    // = 9 fits) and then "world" (9 + 1 + 5 = 15 does not).
    auto flushWord = [&] {
        // Leading, trailing and doubled spaces arrive here as empty words; dropping them keeps
        // stray gaps out of the lines.
        if (word.empty()) return;
        // An empty line takes a word of any length, so a word longer than `width` stands uncut on
        // a line of its own and no empty line is pushed before it.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        word.clear();
    };
    for (char c : text) {
        if (c == ' ')
            flushWord();
        else
            word += c;
    }
    // The last word has no space after it to flush it, and the line it lands on still has to be
    // pushed.
    flushWord();
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The creative's picture inside `frame`: the thing it presents over the scenery it lives in.
void picture(Scene& scene, GameObject& frame, const ads::Creative& c, Vec2 size) {
    GameObject* f = &frame;
    if (c.kind == "song") {
        const int theme = themeOfButton(0);
        widgets::fill(scene, f, "Scenery", "bg.song." + std::to_string(theme), Color::white());
        // Falling tiles in the four columns, as in the game.
        const float colW = size.x / 4;
        const float ys[4] = {90, -40, 40, -110};
        // A frame 440 wide gives columns of 110 with their centres at -165, -55, 55 and 165. Each
        // tile is 10 narrower than its column, and the two tile pictures alternate.
        for (int i = 0; i < 4; ++i)
            widgets::image(scene, f, "Tile " + std::to_string(i), {0.5f, 0.5f},
                           {-size.x / 2 + colW * (float(i) + 0.5f), ys[i]}, {colW - 10, 150},
                           "tile.short." + std::to_string(i % 2));
        widgets::image(scene, f, "Badge", {0.5f, 0.5f}, {0, 0}, {120, 120}, "star.icon").preserveAspect =
            true;
    } else if (c.kind == "instrument") {
        widgets::fill(scene, f, "Scenery", "ui.bg.melody", Color::white());
        auto& ins = widgets::image(scene, f, "Instrument", {0.5f, 0.5f}, {0, 0},
                                   {size.y * 0.8f, size.y * 0.8f}, instrumentPicture(c.target));
        ins.preserveAspect = true;
    } else if (c.kind == "look") {
        const int theme = themeOfButton(c.target);
        widgets::fill(scene, f, "Scenery", "bg.song." + std::to_string(theme), Color::white());
        widgets::image(scene, f, "Long Tile", {0.5f, 0.5f}, {0, 0}, {110, size.y * 0.8f},
                       "tile.long.fill." + std::to_string(theme));
        // The centre lies 60 in from the top right corner. Half of 70 is 35, so 25 stays free
        // between the diamond and both edges.
        widgets::image(scene, f, "Diamond", {0.5f, 0.5f}, {size.x / 2 - 60, size.y / 2 - 60}, {70, 70},
                       "diamond")
            .preserveAspect = true;
    } else {
        widgets::fill(scene, f, "Scenery", "ui.bg.melody", Color::white());
        // Seven notes share the width less a margin of 20 on either side: 440 gives a step of
        // about 57. Their heights cycle through -40, 0 and 40. This branch also serves any kind
        // not named above.
        const float step = (size.x - 40) / 7;
        for (int i = 0; i < 7; ++i)
            widgets::image(scene, f, "Note " + std::to_string(i), {0.5f, 0.5f},
                           {-size.x / 2 + 20 + step * (float(i) + 0.5f), 40.f * float((i % 3) - 1)},
                           {step - 4, step - 4}, "note.button." + std::to_string(i))
                .preserveAspect = true;
    }
}

// Draws the adverts and picks their sound. It has no fields, so the one registered object can
// serve any number of adverts; everything it needs comes from the scene and the creative.
class HouseAdvertLook : public ads::AdPresenter {
public:
    void buildFullScreen(Scene& scene, const ads::Creative& c) override {
        GameObject& canvas = widgets::overlayCanvas(scene, "Advert Canvas", 1000);
        widgets::fill(scene, &canvas, "Backdrop", "ui.bg.menu", Color::white());
        widgets::fill(scene, &canvas, "Dim", "", Color{0, 0, 0.02f, 0.55f});

        GameObject& top = widgets::image(scene, &canvas, "Tag", {0, 1}, {90, -50}, {140, 44}, "ui.panel",
                                         Color{1, 1, 1, 0.9f})
                              .gameObject();
        widgets::text(scene, &top, "Text", {0.5f, 0.5f}, {}, {120, 36}, "ADVERT", 20, kSoftText, true);

        // The timer and the close button get the same corner, offset and size, so they are meant
        // to take turns there. The first number shown is kCloseAfterSeconds cut to whole seconds.
        auto& timer = widgets::image(scene, &canvas, "Timer", {1, 1}, {-56, -50}, {64, 64}, "ui.button.grey");
        widgets::text(scene, &timer.gameObject(), "Countdown", {0.5f, 0.5f}, {}, {50, 50},
                      std::to_string(int(ads::kCloseAfterSeconds)), 28, Color::white(), true);
        ui::Button& close =
            widgets::button(scene, &canvas, "Close", {1, 1}, {-56, -50}, {64, 64}, "", "ui.button.grey");
        widgets::text(scene, &close.gameObject(), "Cross", {0.5f, 0.5f}, {0, 2}, {50, 50}, "\u2715", 30,
                      Color::white(), true);

        ui::Image& box =
            widgets::image(scene, &canvas, "Box", {0.5f, 0.5f}, {0, -10}, {480, 720}, "ui.panel");
        GameObject& b = box.gameObject();
        const Vec2 pictureSize{440, 400};
        // Positions are centres: with a height of 400 the offset is -20 - 200 = -220, which leaves
        // the frame's top edge 20 under the top of the box and its bottom edge at -420, above the
        // title.
        ui::Image& frame = widgets::image(scene, &b, "Picture", {0.5f, 1}, {0, -20 - pictureSize.y / 2},
                                          pictureSize, "", Color{0.05f, 0.06f, 0.12f, 1});
        // The mask keeps whatever picture() adds within the frame, so it goes on the frame and not
        // on the box, whose title and text lie outside the picture.
        frame.gameObject().add<ui::Mask>();
        picture(scene, frame.gameObject(), c, pictureSize);

        widgets::text(scene, &b, "Title", {0.5f, 1}, {0, -470}, {440, 60}, c.title, 32, kGoldText, true);
        // The text is broken here because each line is a label of its own, 36 below the one
        // before. Lines after the third are dropped; the third is centred at -602, clear of the
        // footer.
        const auto lines = wrap(c.text, 34);
        for (std::size_t i = 0; i < lines.size() && i < 3; ++i)
            widgets::text(scene, &b, "Text " + std::to_string(i), {0.5f, 1}, {0, -530 - 36 * float(i)},
                          {440, 34}, lines[i], 23, kSoftText);
        widgets::text(scene, &b, "Footer", {0.5f, 0}, {0, 36}, {440, 30}, "Only in Tilefall", 20,
                      Color{kVioletTint.r, kVioletTint.g, kVioletTint.b, 0.9f}, true);
    }

    void buildBanner(Scene& scene, const ads::Creative& c) override {
        GameObject& canvas = widgets::overlayCanvas(scene, "Banner Canvas", 900);
        // Centring the strip at half its height rests its lower edge on the bottom of the screen.
        ui::Image& strip =
            widgets::image(scene, &canvas, "Banner", {0.5f, 0}, {0, ads::kBannerHeight / 2},
                           {float(kDesignWidth), ads::kBannerHeight}, "", Color{0.04f, 0.05f, 0.13f, 0.97f});
        // The strip is made at the design width and then told to span; the edge line below makes
        // the same call so that it stays as wide as the strip.
        strip.gameObject().get<ui::RectTransform>()->spanWidth();
        GameObject& s = strip.gameObject();
        widgets::image(scene, &s, "Edge", {0.5f, 1}, {0, -1}, {float(kDesignWidth), 2}, "",
                       Color{kVioletTint.r, kVioletTint.g, kVioletTint.b, 0.8f})
            .gameObject()
            .get<ui::RectTransform>()
            ->spanWidth();
        // The kinds exclude one another, so one test at most replaces this default, and an unknown
        // kind keeps it.
        std::string icon = "ad.icon";
        if (c.kind == "instrument") icon = instrumentPicture(c.target);
        if (c.kind == "look") icon = "tile.long.fill." + std::to_string(themeOfButton(c.target));
        if (c.kind == "song") icon = "music.note";
        if (c.kind == "melody") icon = "note.button.0";
        widgets::image(scene, &s, "Icon", {0, 0.5f}, {30, 0}, {40, 40}, icon).preserveAspect = true;
        // The position is the label's centre: 60 + 190 puts the left edge of a label 380 wide at
        // 60, just right of the icon, which ends at 50.
        auto& title = widgets::text(scene, &s, "Title", {0, 0.5f}, {60 + 190, 0}, {380, 40}, c.title, 20,
                                    Color::white(), true);
        title.align = ui::Text::Align::Left;
        auto& tag = widgets::image(scene, &s, "Tag", {1, 0.5f}, {-36, 0}, {48, 28}, "", kGoldText);
        widgets::text(scene, &tag.gameObject(), "Text", {0.5f, 0.5f}, {}, {44, 26}, "AD", 17,
                      Color{0.1f, 0.08f, 0.02f, 1}, true)
            .shadow = Color{0, 0, 0, 0};
    }

    // nullptr means an advert without sound: that is the result for the look and melody kinds and
    // for a target outside its list. An instrument's clip is fetched by its index in the content
    // table, which differs from the target once an earlier table entry has no picture.
    ClipPtr preview(const ads::Creative& c) override {
        if (c.kind == "song" && c.target >= 0 && c.target < int(content::songs().size()))
            return content::songPreview(c.target);
        if (c.kind == "instrument")
            if (const auto* in = instrumentOf(c.target)) return content::instrumentPreview(in->content);
        return nullptr;
    }
};

// Initialising this constant installs the look while the program starts, with no call from
// elsewhere. The order against other files' static objects is not fixed, so setPresenter() must
// not depend on them being ready.
const bool registered = [] {
    ads::setPresenter(std::make_shared<HouseAdvertLook>());
    return true;
}();

}  // namespace

}  // namespace tf
