// The overlays of the song menu: the hit-sound panel, the purchase panels and the tutorials.
#include "art/catalog.h"
#include "platform/audio/audio.h"
#include "progress/balance.h"
#include "progress/keys.h"
#include "progress/tutorial_controls.h"
#include "scenes/shared/widgets.h"
#include "scenes/song_menu/song_menu_parts.h"
#include "songmenu/menu_display.h"
#include "songmenu/music_menu_controller.h"
#include "songmenu/select_beat_controller.h"

namespace tf::songmenu_scene {

// Anything that isn't Gold counts as diamonds, here and in currencyIcon, so a third currency would
// need both changed.
const char* currencyText(content::Currency c) {
    return c == content::Currency::Gold ? MusicMenuController::kGold : MusicMenuController::kDiamonds;
}

const char* currencyIcon(content::Currency c) { return c == content::Currency::Gold ? "coin" : "diamond"; }

// Builds a scrolling list that fills its parent except for the insets, given as left, bottom,
// right, top. Returns the content object, to which the caller adds the rows; the layout on it
// stacks them.
GameObject& scrollList(Scene& scene, GameObject* parent, std::string name, const float inset[4],
                       float spacing) {
    GameObject& view = ui::rectObject(scene, std::move(name), parent, kCentre, {}, {0, 0});
    auto& rt = *view.get<ui::RectTransform>();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    // The view is anchored to the whole parent, so its size is the parent's less the insets and
    // its centre moves by half their difference. For the hit sounds' {24, 130, 24, 230} the offset
    // is (0, -50) and the size change (-48, -360): in a 500 by 820 box, a view of 452 by 460.
    rt.anchoredPosition = {(inset[0] - inset[2]) / 2, (inset[1] - inset[3]) / 2};
    rt.sizeDelta = {-(inset[0] + inset[2]), -(inset[1] + inset[3])};
    // Catches drags that start between rows.
    view.add<ui::Image>().color = Color{1, 1, 1, 0};
    view.add<ui::Mask>();
    // The width is read from the view's rectangle, so this must come after its anchors and size
    // are set. The height starts at 0 because it depends on rows that don't exist yet.
    GameObject& content = ui::rectObject(scene, "Content", &view, kTop, {}, {rt.rect().w, 0});
    auto& layout = content.add<ui::VerticalLayout>();
    layout.spacing = spacing;
    layout.padding = 4;
    auto& scroll = view.add<ui::ScrollRect>();
    scroll.viewport = &rt;
    scroll.content = content.get<ui::RectTransform>();
    return content;
}

// Covers a locked item with a button showing its price, and returns the price label rather than
// the button. No click is bound here.
ui::Text& priceTag(Scene& scene, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size, int price,
                   content::Currency currency, int fontSize) {
    ui::Button& cover = widgets::button(scene, parent, "Lock Cover", anchor, pos, size, "", "ui.panel", "",
                                        Color{0.78f, 0.8f, 0.95f, 1});
    GameObject& c = cover.gameObject();
    // A small padlock and the coin or diamond at the ends, close to their edges; the figure,
    // grouped by thousands like every other, gets the room between them.
    const float icon = size.y * 0.45f, lock = size.y * 0.34f, edge = 5, gap = 2;
    // Neither icon takes touches, so a press on one still reaches the cover.
    widgets::image(scene, &c, "Lock", kLeft, {edge + lock * 0.5f, 0}, {lock, lock}, "lock").raycastTarget =
        false;
    widgets::image(scene, &c, "Currency", kRight, {-(edge + icon * 0.5f), 0}, {icon, icon},
                   currencyIcon(currency))
        .raycastTarget = false;
    // What is left after both icons, two edges and two gaps. For a tag of 100 by 40 the coin is 18
    // and the lock 13.6, leaving 54.4 for the text, which runs from 20.6 to 75, 2 short of the
    // coin at 77.
    const float textWidth = size.x - lock - icon - 2 * (edge + gap);
    ui::Text& label = widgets::text(scene, &c, "Price", kLeft, {edge + lock + gap + textWidth / 2, 0},
                                    {textWidth, size.y - 8}, balanceText(price), fontSize,
                                    currency == content::Currency::Gold ? kGoldText : kCyanText, true);
    return label;
}

// Writes the lines downwards from top, one label each. An empty string makes no label and moves
// down only half a step, which gives a small space between paragraphs.
void textLines(Scene& scene, GameObject* parent, float top, float step, int fontSize, Color color,
               const std::vector<std::string>& lines, float width) {
    float y = top;
    for (const std::string& line : lines) {
        if (!line.empty())
            widgets::text(scene, parent, "Line", kTop, {0, y}, {width, step}, line, fontSize, color);
        y -= line.empty() ? step / 2 : step;
    }
}

// ---- hit sounds ---------------------------------------------------------------------------------

namespace {

// One row of the hit-sound list. The same sound.clip goes to the preview, the counter, the add
// button and the remove button, so they all speak of one sound.
void hitSoundRow(Scene& scene, GameObject* list, SelectBeatController& beat, const HitSoundChoice& sound,
                 int i) {
    GameObject& row =
        widgets::image(scene, list, "Hit Sound " + std::to_string(i), kTop, {}, {440, 72}, "ui.panel.light")
            .gameObject();
    ui::Button& preview =
        widgets::button(scene, &row, "Preview", kLeft, {40, 0}, {60, 56}, "", "ui.button.cyan", "play.icon");
    preview.onClick.bind(&beat, &SelectBeatController::OnClickTrailerBeatSound, sound.clip);
    ui::Image& mark = widgets::image(scene, &row, "Mark", kLeft, {92, 0}, {32, 32}, "music.note");
    mark.preserveAspect = true;
    mark.raycastTarget = false;
    ui::Text& name =
        widgets::text(scene, &row, "Name", kLeft, {192, 0}, {156, 44}, sound.name, 22, Color::white(), true);
    name.align = ui::Text::Align::Left;
    ui::Text& count =
        widgets::text(scene, &row, "Count", kRight, {-148, 0}, {40, 40}, "", 21, kGoldText, true);
    // The count label is made empty and handed over with the clip, so the component can tell which
    // sound's count to show.
    auto& counter = row.add<HitSoundCountLabel>();
    counter.clip = sound.clip;
    counter.label = &count;
    ui::Button& add =
        widgets::button(scene, &row, "Add", kRight, {-96, 0}, {56, 56}, "", "ui.button.gold", "plus");
    // One press makes two calls: the first is given the clip and changes the list, the second is
    // given this row's mark to change its picture. The remove button below is paired in the same
    // way, so keep both halves together when changing either.
    add.onClick.bind(&beat, &SelectBeatController::OnClickAddList, sound.clip);
    add.onClick.bind(&beat, &SelectBeatController::AddChangeSelected, &mark);
    ui::Button& remove =
        widgets::button(scene, &row, "Remove", kRight, {-36, 0}, {56, 56}, "", "ui.button.grey", "trash");
    remove.onClick.bind(&beat, &SelectBeatController::OnClickDeleteList, sound.clip);
    remove.onClick.bind(&beat, &SelectBeatController::DeleteChangeSelected, &mark);
}

}  // namespace

// Builds the panel around a SelectBeatController that lives on it, with one row for each sound.
// BACK and NEXT go to the menu's controller instead, since they move between the menu's steps.
GameObject& hitSoundPanel(Scene& scene, GameObject* canvas, MusicMenuController& menu,
                          const std::vector<HitSoundChoice>& sounds) {
    GameObject& panel = widgets::modalPanel(scene, canvas, "Hit Sound Panel", {500, 820}, "Hit sounds");
    GameObject& box = widgets::panelBox(panel);
    textLines(scene, &box, -96, 30, 21, kSoftWhite,
              {"Every hit plays one sound from your list,", "picked at random. Add a sound twice to",
               "hear it more often. An empty list plays", "each song's own sound."},
              440);
    // Must exist before the rows, whose buttons are bound to it.
    auto& beat = panel.add<SelectBeatController>();
    beat.myAudioSource = &panel.add<AudioSource>();
    beat.selectedImage = art::sprite("check");
    // The same picture the rows give their marks at first, so a row that is never touched looks
    // like one returned to the default.
    beat.defaultImage = art::sprite("music.note");
    // The lower inset clears the buttons, whose tops are 102 above the box's foot; the upper one
    // clears the four lines of text, which end about 201 below its top.
    const float inset[4] = {24, 130, 24, 230};
    GameObject& list = scrollList(scene, &box, "Hit Sound List", inset, 8);
    for (std::size_t i = 0; i < sounds.size(); ++i) hitSoundRow(scene, &list, beat, sounds[i], int(i));

    ui::Button& back =
        widgets::button(scene, &box, "Back", {0.5f, 0}, {-110, 64}, {190, 76}, "BACK", "ui.button.grey");
    back.onClick.bind(&menu, &MusicMenuController::OnClickSelectedBeatBackButton);
    widgets::backButton(panel, back);
    ui::Button& next = widgets::button(scene, &box, "Next", {0.5f, 0}, {110, 64}, {190, 76}, "NEXT",
                                       "ui.button.gold", "arrow.right");
    next.onClick.bind(&menu, &MusicMenuController::OnClickReadySelectedBeat);
    return panel;
}

// ---- purchases ----------------------------------------------------------------------------------

namespace {

// The shared shape of the four purchase panels. The item, price and balance labels are made empty;
// PurchasePanelInfo gets them together with the names, the price labels and the slot offset it
// needs to fill them for the item on offer.
GameObject& purchasePanel(Scene& scene, GameObject* canvas, MusicMenuController& menu, std::string name,
                          std::string title, content::Currency currency, const char* listArgument,
                          const std::vector<std::string>& itemNames, std::vector<ui::Text*>& priceLabels,
                          int slotOffset) {
    GameObject& panel = widgets::modalPanel(scene, canvas, std::move(name), {460, 470}, std::move(title));
    GameObject& box = widgets::panelBox(panel);
    ui::Text& item =
        widgets::text(scene, &box, "Item", kTop, {0, -110}, {420, 46}, "", 30, Color::white(), true);
    widgets::image(scene, &box, "Currency", kCentre, {-80, 20}, {64, 64}, currencyIcon(currency))
        .preserveAspect = true;
    ui::Text& price = widgets::text(scene, &box, "Price", kCentre, {40, 20}, {180, 64}, "", 44,
                                    currency == content::Currency::Gold ? kGoldText : kCyanText, true);
    price.align = ui::Text::Align::Left;
    ui::Text& balance =
        widgets::text(scene, &box, "Balance", kCentre, {0, -50}, {400, 36}, "", 22, kSoftWhite);
    auto& info = panel.add<PurchasePanelInfo>();
    info.itemNames = itemNames;
    info.priceLabels = priceLabels;
    info.slotOffset = slotOffset;
    info.itemName = &item;
    info.price = &price;
    info.balance = &balance;
    // Chosen by the same test as the price's colour and icon, so the balance shown is in the
    // currency being asked for.
    info.balanceKey = currency == content::Currency::Gold ? keys::EnYuksekSkor : keys::diaSkor;

    ui::Button& cancel =
        widgets::button(scene, &box, "Cancel", {0.5f, 0}, {-105, 66}, {180, 76}, "CANCEL", "ui.button.grey");
    cancel.onClick.bind(&menu, &MusicMenuController::ClosePanelController, &panel);
    widgets::backButton(panel, cancel);
    ui::Button& buy =
        widgets::button(scene, &box, "Buy", {0.5f, 0}, {105, 66}, {180, 76}, "BUY", "ui.button.gold");
    // The string tells the controller which list the purchase is from: "texts" for songs,
    // "butonTexts" for music buttons. Its spelling is part of the agreement with
    // PanelTextsScoreControls, so don't correct it on this side alone.
    buy.onClick.bind(&menu, &MusicMenuController::PanelTextsScoreControls, std::string(listArgument));
    return panel;
}

}  // namespace

// Call this once menu.musicTexts and menu.buttonTexts are filled: the price labels are passed on
// from them, and the buttons' offset is counted from the first.
void purchasePanels(Scene& scene, GameObject* canvas, MusicMenuController& menu,
                    const std::vector<std::string>& songTitles, const std::vector<std::string>& buttonNames) {
    using content::Currency;
    // Songs and buttons are told apart by their offset. With 12 song labels the songs start at 0
    // and the buttons at 13, one more than the number of songs.
    const int songSlots = 0, buttonSlots = int(menu.musicTexts.size()) + 1;
    menu.getGoldMusic = &purchasePanel(scene, canvas, menu, "Gold Song Purchase", "Unlock song",
                                       Currency::Gold, "texts", songTitles, menu.musicTexts, songSlots);
    menu.getDiaMusic = &purchasePanel(scene, canvas, menu, "Diamond Song Purchase", "Unlock song",
                                      Currency::Diamonds, "texts", songTitles, menu.musicTexts, songSlots);
    menu.getGoldButton =
        &purchasePanel(scene, canvas, menu, "Gold Button Purchase", "Unlock music button", Currency::Gold,
                       "butonTexts", buttonNames, menu.buttonTexts, buttonSlots);
    menu.getDiaButton =
        &purchasePanel(scene, canvas, menu, "Diamond Button Purchase", "Unlock music button",
                       Currency::Diamonds, "butonTexts", buttonNames, menu.buttonTexts, buttonSlots);
    // One toast serves all four panels. The loop reads the panel pointers set above, so it has to
    // stay after them.
    Toast& unlocked = widgets::toast(scene, canvas);
    for (GameObject* panel : {menu.getGoldMusic, menu.getDiaMusic, menu.getGoldButton, menu.getDiaButton})
        panel->get<PurchasePanelInfo>()->toast = &unlocked;
    // Set for the button panels only; the song panels keep the component's default. The leading
    // space separates it from a name placed before it.
    menu.getGoldButton->get<PurchasePanelInfo>()->kind = " music button";
    menu.getDiaButton->get<PurchasePanelInfo>()->kind = " music button";
}

// ---- tutorials ----------------------------------------------------------------------------------

namespace {

// A speech box with a few lines and a button that closes it for good under `key`.
GameObject& tutorialBubble(Scene& scene, GameObject* parent, std::string name, Vec2 pos, const char* key,
                           const std::string& title, const std::vector<std::string>& lines,
                           GameObject* alsoHide) {
    // The height grows by one line step for each line, so the button keeps its distance from the
    // text. Three lines give 272 and four give 306; in both cases 12 units remain between the last
    // line and the button.
    const float h = 170 + 34 * float(lines.size());
    GameObject& bubble =
        widgets::image(scene, parent, std::move(name), kCentre, pos, {470, h}, "ui.panel").gameObject();
    widgets::text(scene, &bubble, "Title", kTop, {0, -42}, {420, 46}, title, 30, kGoldText, true);
    textLines(scene, &bubble, -88, 34, 23, kSoftWhite, lines);
    auto& tutorial = bubble.add<TutorialControls>();
    tutorial.PPInfo = key;
    ui::Button& ok =
        widgets::button(scene, &bubble, "Close", kBottom, {0, 52}, {220, 70}, "GOT IT", "ui.button.cyan");
    // The handler is also given the object to hide along with the bubble, such as the dimmed
    // background behind it.
    ok.onClick.bind(&tutorial, &TutorialControls::OnClickPanelController, alsoHide);
    widgets::backButton(bubble, ok);
    // Returned hidden, so whoever shows it must activate it.
    bubble.setActive(false);
    return bubble;
}

}  // namespace

// Builds three tutorials and hands them to the menu, all hidden. T4 and T5 share one dimmed
// background, while the hit-sound tutorial carries its own inside a common parent.
void tutorialOverlays(Scene& scene, GameObject* canvas, MusicMenuController& menu) {
    ui::Image& dim = widgets::fill(scene, canvas, "TMain", "", Color{0, 0, 0.02f, 0.62f});
    // Must be set before the two bubbles are built, as each is passed menu.TMain as the object to
    // hide with it.
    menu.TMain = &dim.gameObject();
    menu.TMain->setActive(false);
    menu.T4 = &tutorialBubble(scene, canvas, "T4", {0, 40}, keys::T4, "Pick a song",
                              {"Tap a song to play it.", "Tap the speaker to hear it first.",
                               "A locked song shows its price:", "tap the price to unlock it for good."},
                              menu.TMain);
    menu.T5 =
        &tutorialBubble(scene, canvas, "T5", {0, 60}, keys::T5, "Pick a music button",
                        {"It sets the look of the game; gold ones", "also multiply the points of every hit.",
                         "Then press START. Next time, QUICK PLAY", "repeats your last song and button."},
                        menu.TMain);
    GameObject& beat = ui::rectObject(scene, "BeatTutorial", canvas, kCentre, {}, {0, 0});
    // Created with no size, so it is stretched over the canvas here; the dimming inside it fills
    // this rectangle.
    beat.get<ui::RectTransform>()->stretch();
    widgets::fill(scene, &beat, "Dim", "", Color{0, 0, 0.02f, 0.62f});
    GameObject& bubble = tutorialBubble(
        scene, &beat, "Bubble", {0, 0}, keys::BeatTutorial, "Your hit sounds",
        {"+ adds a sound to your list,", "the bin takes one out again.", "Tap play to hear a sound first."},
        &beat);
    // The overlay shows and hides as a whole; its bubble closes both.
    bubble.setActive(true);
    // Only the parent is hidden now. Activating it brings up the dimming and the bubble together,
    // with no need to reach the bubble itself.
    beat.setActive(false);
    menu.BeatTutorial = &beat;
}

}  // namespace tf::songmenu_scene
