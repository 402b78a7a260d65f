/*
 * Builds the interface pieces that scenes share, in layers: image and text each make one placed
 * object, button and modalPanel are put together from those, and the larger pieces add a
 * controller and hand it pointers to their parts. Some parts are found again by child name ("Box"
 * in a panel, "Text" in a button), so those names must stay as they are. Pieces that appear on
 * demand are built in full and only then set inactive. The loading screen's canvas also carries
 * the notice about unsaved progress, which follows the store frame by frame.
 */
#include "scenes/shared/widgets.h"

#include "art/catalog.h"
#include "platform/core/engine.h"
#include "platform/net/ads.h"
#include "platform/store/prefs.h"
#include "progress/back_key.h"
#include "progress/loading_controller.h"
#include "progress/sound_manager.h"
#include "progress/toast.h"
#include "progress/warning_panel_controller.h"
#include "songgame/resume_count_in.h"

namespace tf::widgets {

namespace {
// Keeps an empty name away from the catalogue; a null sprite stands for a plain rectangle of
// colour.
SpritePtr spriteOrNull(std::string_view name) { return name.empty() ? nullptr : art::sprite(name); }
}  // namespace

GameObject& overlayCanvas(Scene& scene, std::string name, int sortingOrder) {
    GameObject& o = scene.create(std::move(name));
    o.add<ui::Canvas>().sortingOrder = sortingOrder;
    return o;
}

ui::Image& image(Scene& scene, GameObject* parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size,
                 std::string_view sprite, Color color) {
    GameObject& o = ui::rectObject(scene, std::move(name), parent, anchor, pos, size);
    auto& img = o.add<ui::Image>();
    img.sprite = spriteOrNull(sprite);
    img.color = color;
    // Frames with slice borders keep their corners at any size. The null check comes first because
    // an empty name gives no sprite.
    if (img.sprite && img.sprite->sliced()) img.type = ui::Image::Type::Sliced;
    return img;
}

ui::Image& fill(Scene& scene, GameObject* parent, std::string name, std::string_view sprite, Color color) {
    // The zero size is only a placeholder: stretch() below makes the picture follow its parent's
    // size.
    ui::Image& img = image(scene, parent, std::move(name), {0.5f, 0.5f}, {}, {0, 0}, sprite, color);
    img.gameObject().get<ui::RectTransform>()->stretch();
    return img;
}

ui::Text& text(Scene& scene, GameObject* parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size,
               std::string value, int fontSize, Color color, bool bold) {
    GameObject& o = ui::rectObject(scene, std::move(name), parent, anchor, pos, size);
    auto& t = o.add<ui::Text>();
    t.text = std::move(value);
    t.fontSize = fontSize;
    t.color = color;
    t.bold = bold;
    t.shadow = Color{0, 0, 0, 0.45f};
    return t;
}

// The background picture is both the touch area and the target of the press tint. The icon and the
// label are optional children; when both are there, the icon sits at the left and the label gives
// way to it.
ui::Button& button(Scene& scene, GameObject* parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size,
                   std::string label, std::string_view sprite, std::string_view icon, Color tint) {
    ui::Image& bg = image(scene, parent, std::move(name), anchor, pos, size, sprite, tint);
    GameObject& o = bg.gameObject();
    auto& b = o.add<ui::Button>();
    b.tint.target = &bg;
    b.tint.normal = tint;
    // Pressing darkens the colour by a fifth and leaves the alpha alone, so a translucent button
    // stays as translucent.
    b.tint.pressed = Color{tint.r * 0.8f, tint.g * 0.8f, tint.b * 0.8f, tint.a};
    if (!icon.empty()) {
        const float s = std::min(size.x, size.y) * 0.62f;
        // Alone, the icon is centred. `label` is tested here, before it is moved into the text
        // below.
        auto& ic = image(scene, &o, "Icon", {0.5f, 0.5f}, {label.empty() ? 0.f : -size.x / 2 + s * 0.8f, 0},
                         {s, s}, icon);
        ic.raycastTarget = false;
        ic.preserveAspect = true;
    }
    if (!label.empty()) {
        // An icon takes 0.6 of the height from the label's width and shifts its centre by half of
        // that, so the right edge stays 12 inside the button. Without one, a 200 x 70 button gets
        // a 176 x 58 label at size 29 (70 * 0.42 = 29.4, cut to a whole number).
        auto& t = text(scene, &o, "Text", {0.5f, 0.5f}, {icon.empty() ? 0.f : size.y * 0.3f, 0},
                       {size.x - 24 - (icon.empty() ? 0 : size.y * 0.6f), size.y - 12}, std::move(label),
                       int(std::min(30.f, size.y * 0.42f)), Color::white(), true);
        t.raycastTarget = false;
    }
    return b;
}

// Null for an icon button, which has no "Text" child, so callers check the result.
ui::Text* buttonLabel(ui::Button& b) {
    GameObject* t = b.gameObject().findChild("Text");
    return t ? t->get<ui::Text>() : nullptr;
}

ui::Button& rowButton(Scene& scene, GameObject* box, std::string name, int slot, int count, float y,
                      std::string label, std::string_view sprite, Color tint) {
    constexpr float kRowWidth = 390, kGap = 9, kHeight = 74;
    const float width = (kRowWidth - kGap * float(count - 1)) / float(count);
    // `slot` counts from 0 and `count` must be at least 1. Three buttons are (390 - 18) / 3 = 124
    // wide with centres at -133, 0 and 133; two are 190.5 wide at -99.75 and 99.75.
    const float x = -kRowWidth / 2 + width / 2 + (width + kGap) * float(slot);
    ui::Button& b = button(scene, box, std::move(name), {0.5f, 1}, {x, y}, {width, kHeight}, std::move(label),
                           sprite, "", tint);
    if (ui::Text* t = buttonLabel(b)) {
        // Replaces the size that button() worked out from the height, which would be 30 for every
        // row however narrow its buttons are.
        t->fontSize = count > 2 ? 20 : 26;
        t->gameObject().get<ui::RectTransform>()->sizeDelta.x = width - 30;
    }
    return b;
}

GameObject& modalPanel(Scene& scene, GameObject* canvas, std::string name, Vec2 boxSize, std::string title) {
    GameObject& panel = ui::rectObject(scene, std::move(name), canvas, {0.5f, 0.5f}, {}, {0, 0});
    panel.get<ui::RectTransform>()->stretch();
    // Made before the box, so it lies behind it. It keeps its default touch handling, unlike the
    // decorations that switch theirs off.
    fill(scene, &panel, "Dim", "", Color{0, 0, 0.02f, 0.72f});
    ui::Image& box = image(scene, &panel, "Box", {0.5f, 0.5f}, {}, boxSize, "ui.panel");
    if (!title.empty())
        text(scene, &box.gameObject(), "Title", {0.5f, 1}, {0, -44}, {boxSize.x - 40, 56}, std::move(title),
             34, Color::hex(0xFFE08A), true);
    panel.add<BackStep>();
    panel.setActive(false);
    return panel;
}

// Only for panels from modalPanel: the child is used without a null check.
GameObject& panelBox(GameObject& panel) { return *panel.findChild("Box"); }

// Reuses the BackStep that modalPanel added, or adds one to a panel built another way. A second
// call replaces the button.
void backButton(GameObject& panel, ui::Button& back) {
    auto* step = panel.get<BackStep>();
    if (!step) step = &panel.add<BackStep>();
    step->back = &back;
}

BackKey& backKey(Scene& scene, ui::Button* back) {
    auto& key = scene.create("Back Key").add<BackKey>();
    key.back = back;
    return key;
}

ResumeCountIn& countIn(Scene& scene, int sortingOrder) {
    GameObject& canvas = overlayCanvas(scene, "Count In Canvas", sortingOrder);
    GameObject& o = ui::rectObject(scene, "Count In", &canvas, {0.5f, 0.5f}, {}, {0, 0});
    o.get<ui::RectTransform>()->stretch();
    // A soft dim of the field behind a badge, so the number reads over any tile.
    fill(scene, &o, "Dim", "", Color{0, 0, 0.02f, 0.35f});
    // Translucent, so the tiles behind it still show where they wait.
    auto& badge =
        image(scene, &o, "Badge", {0.5f, 0.5f}, {0, 40}, {220, 220}, "ui.panel", Color{1, 1, 1, 0.72f});
    // The badge, number and caption ignore touches, which leaves the full-size dim to take them.
    badge.raycastTarget = false;
    auto& number = text(scene, &badge.gameObject(), "Number", {0.5f, 0.5f}, {0, 6}, {210, 200}, "3", 160,
                        Color::hex(0xFFE08A), true);
    number.shadow = Color{0, 0, 0.1f, 0.7f};
    number.raycastTarget = false;
    text(scene, &o, "Caption", {0.5f, 0.5f}, {0, -130}, {420, 44}, "GET READY", 32, Color::hex(0xDCEBFF),
         true)
        .raycastTarget = false;
    auto& count = o.add<ResumeCountIn>();
    count.number = &number;
    // Only the child is hidden; its canvas stays active.
    o.setActive(false);
    return count;
}

namespace {
// When the store cannot save, every scene says so: the player must know that this session's
// progress may be gone when the game closes. The disk can start refusing writes in the middle of
// play (and take them again later), so the strip follows the store frame by frame.
class StoreNotice : public ComponentOf<StoreNotice> {
public:
    // Set by storeNotice as soon as the component is added; update() uses it without a null check.
    GameObject* strip = nullptr;
    void update() override {
        const bool losing = Engine::current().prefs().losingProgress();
        if (strip->activeSelf() != losing) strip->setActive(losing);
        // The advert banner is drawn above every canvas: the notice sits on top of it, never under.
        const float banner = Engine::current().ads().bannerShown() ? ads::kBannerHeight : 0;
        // Written every frame, since the banner can come and go: 26 above the bottom edge without
        // it, 26 plus the banner's height with it.
        strip->get<ui::RectTransform>()->anchoredPosition.y = kBottomY + banner;
    }
    static constexpr float kBottomY = 26;
    // Lets a cloned notice refer to the strip in its own copy.
    void remap(const CloneMap& m) override { m(strip); }
};

void storeNotice(Scene& scene, GameObject* canvas) {
    ui::Image& strip = image(scene, canvas, "Store Notice", {0.5f, 0}, {0, StoreNotice::kBottomY}, {520, 40},
                             "", Color{0.5f, 0.1f, 0.1f, 0.85f});
    strip.raycastTarget = false;
    text(scene, &strip.gameObject(), "Text", {0.5f, 0.5f}, {}, {500, 34},
         "Progress will not be saved this session", 20, Color::white(), true);
    // Sets the right state at once, without waiting for the first update.
    strip.gameObject().setActive(Engine::current().prefs().losingProgress());
    // The component sits on the canvas, not on the strip: it has to keep running while the strip
    // is hidden in order to show it again.
    canvas->add<StoreNotice>().strip = &strip.gameObject();
}
}  // namespace

LoadingController& loadingScreen(Scene& scene, int sortingOrder) {
    GameObject& canvas = overlayCanvas(scene, "Loading Canvas", sortingOrder);
    // A sibling of the loading screen, not a child, so it can be seen while that screen is hidden.
    // Being built first, it lies under the backdrop during a change of scene.
    storeNotice(scene, &canvas);
    GameObject& o = ui::rectObject(scene, "Loading Screen", &canvas, {0.5f, 0.5f}, {}, {0, 0});
    o.get<ui::RectTransform>()->stretch();
    fill(scene, &o, "Backdrop", "ui.bg.menu", Color::white());
    image(scene, &o, "Art", {0.5f, 0.5f}, {0, 60}, {360, 360}, "ui.loading").preserveAspect = true;
    text(scene, &o, "Label", {0.5f, 0.5f}, {0, -190}, {400, 50}, "Loading...", 30, Color::hex(0xBFE9FF),
         true);
    auto& lc = o.add<LoadingController>();
    o.add<BackStep>();  // no way back from a scene change
    o.setActive(false);
    return lc;
}

WarningPanelController& warningPanel(Scene& scene, GameObject* canvas) {
    GameObject& panel = modalPanel(scene, canvas, "Warning Panel", {440, 360}, "");
    GameObject& box = panelBox(panel);
    ui::Image& picture = image(scene, &box, "Picture", {0.5f, 0.5f}, {0, 30}, {400, 220}, "warning.0");
    picture.preserveAspect = true;
    auto& w = panel.add<WarningPanelController>();
    w.mainImage = &picture;
    w.warningPanel = &panel;
    // Filled in order, so a reason's number is its index in the list.
    for (int id = 0; id <= 6; ++id) w.warningIdImage.push_back(art::sprite("warning." + std::to_string(id)));
    auto& ok = button(scene, &box, "Close", {0.5f, 0}, {0, 60}, {200, 70}, "OK", "ui.button.cyan");
    ok.onClick.bind(&w, &WarningPanelController::OnClickClosePanel);
    backButton(panel, ok);
    return w;
}

// Neither method checks `panel`, so set it before a button can call them. The click is played even
// when the panel is already in the wanted state.
void PanelSwitch::Show() {
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    panel->setActive(true);
}

void PanelSwitch::Hide() {
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    panel->setActive(false);
}

void letTouchesThrough(GameObject& root) {
    // Stops at a button or slider without going into its children, so a whole control keeps its
    // touch settings. Call this once the display is built: pictures added later are not changed.
    if (root.get<ui::Button>() || root.get<ui::Slider>()) return;
    for (auto& c : root.components())
        if (auto* g = dynamic_cast<ui::Graphic*>(c.get())) g->raycastTarget = false;
    for (int i = 0; i < root.childCount(); ++i) letTouchesThrough(*root.child(i));
}

Toast& toast(Scene& scene, GameObject* canvas, Vec2 pos) {
    ui::Image& strip = image(scene, canvas, "Toast", {0.5f, 0.5f}, pos, {460, 72}, "ui.panel.light");
    strip.raycastTarget = false;
    image(scene, &strip.gameObject(), "Icon", {0, 0.5f}, {40, 0}, {40, 40}, "check").raycastTarget = false;
    // The label runs from 159 left of the strip's centre to 211 right of it; the icon ends at 170
    // left, which leaves 11 between them.
    auto& t = text(scene, &strip.gameObject(), "Text", {0.5f, 0.5f}, {26, 0}, {370, 50}, "", 24,
                   Color::hex(0xFFF2C2), true);
    strip.gameObject().setActive(false);
    // On the canvas, because the strip it shows starts inactive.
    auto& toast = canvas->add<Toast>();
    toast.box = &strip.gameObject();
    toast.label = &t;
    return toast;
}

ui::Text& balanceLabel(Scene& scene, GameObject* parent, std::string name, Vec2 anchor, Vec2 pos,
                       std::string_view icon) {
    // Wide enough for "10,000,000" at a readable size, with a gap after the icon.
    ui::Image& chip =
        image(scene, parent, name + " Chip", anchor, pos, {186, 52}, "ui.panel", Color{1, 1, 1, 0.9f});
    chip.raycastTarget = false;
    image(scene, &chip.gameObject(), "Icon", {0, 0.5f}, {26, 0}, {36, 36}, icon).preserveAspect = true;
    // The text takes the plain `name` and the chip the one with " Chip", so a search by name finds
    // the balance itself. Measured from the chip's left edge, the icon covers 8 to 44 and the text
    // 52 to 180 of 186.
    auto& t = text(scene, &chip.gameObject(), std::move(name), {0.5f, 0.5f}, {23, 0}, {128, 44}, "0", 26,
                   Color::white(), true);
    // Longer balances grow to the left, towards the icon, while the last digit stays in place.
    t.align = ui::Text::Align::Right;
    return t;
}

}  // namespace tf::widgets
