// The melody-maker menu's sub-panels (songbook, saved melodies, game mode, slot saving, the two
// purchase panels and the warning), its tutorial overlay and the note row template.
#include <string>

#include "art/catalog.h"
#include "art/palette.h"
#include "melody/nota_olusturmali_menu_controller.h"
#include "melody/nota_secim.h"
#include "melody/note_list_controller.h"
#include "melody/notes_menu_spawn_controls.h"
#include "platform/core/services.h"
#include "platform/ui/ui.h"
#include "progress/keys.h"
#include "progress/toast.h"
#include "progress/tutorial_controls.h"
#include "progress/warning_panel_controller.h"
#include "scenes/melody_menu/melody_menu_parts.h"
#include "scenes/shared/melody_parts.h"
#include "scenes/shared/widgets.h"

namespace tf::melody_menu {

namespace {

// Builds the menu's sub-panels, tutorial and note row, and wires their buttons to the menu and
// list controllers passed in Controllers. Panels open and close through the menu's
// OnClickPanelController, and small components on them refresh their texts from the prefs or the
// current melody whenever they are enabled. Several buttons carry more than one handler, and the
// order of binding matters: the panel is toggled first, then the melody is loaded or saved, then
// the result is announced. One toast, created after the panels, is handed back to the components
// that report a save or a purchase. The objects the menu must drive itself are returned in Panels
// and Tutorial.
const Color kSoftText = Color::hex(0xDCEBFF);
const Color kGoldText = Color::hex(0xFFE08A);
const Color kDimText = Color::hex(0x8EA3C8);
constexpr int kPanelOrder = 10;
// Above the panels' canvas at 10, so a tutorial step covers an open panel.
constexpr int kTutorialOrder = 30;
constexpr Vec2 kRowSize{470, 50};

// Shows the instrument being bought: its picture, name and price, as the panel opens.
class PurchasePreview : public ComponentOf<PurchasePreview> {
public:
    // Source of the pictures and prices; without it onEnable leaves the panel's texts as they are.
    NotaOlusturmaliMenuController* menu = nullptr;
    ui::Image* icon = nullptr;
    ui::Text* name = nullptr;
    ui::Text* price = nullptr;
    // Set by buildPanels after both purchase panels exist, since the toast is created later.
    Toast* toast = nullptr;
    void onEnable() override {
        const int i = NotaOlusturmaliMenuController::selectedValue;
        const auto& list = melody_scene::instruments();
        // Cleared before any early return, so a bad selection cannot leave an earlier instrument
        // waiting to be announced.
        locked_ = -1;
        if (!menu || i < 0 || i >= int(list.size())) return;
        // Only an instrument stored as No is remembered. One already owned when the panel opens
        // stays at -1 and is never announced.
        if (prefs().getString(keys::menu1Ens(i)) == keys::No) locked_ = i;
        // The menu's picture and price lists are separate from the instrument list and may be
        // shorter, so each is checked against its own size. A missing entry leaves the previous
        // picture or price in place.
        if (i < int(menu->mainIconImage.size())) icon->sprite = menu->mainIconImage[std::size_t(i)];
        name->text = melody_scene::displayName(list[std::size_t(i)].name);
        if (i < int(menu->ensturmanTexts.size()) && menu->ensturmanTexts[std::size_t(i)])
            price->text = menu->ensturmanTexts[std::size_t(i)]->text;
    }
    // A purchase hides the panel once the instrument is the player's: say which one it was.
    void onDisable() override {
        // Taken and cleared first, so one opening gives at most one message. The message needs No
        // at opening and Yes now: leaving with LATER changes nothing and stays silent, and a
        // purchase must store Yes before it hides the panel. The name label still holds what
        // onEnable wrote.
        const int i = locked_;
        locked_ = -1;
        if (i >= 0 && toast && prefs().getString(keys::menu1Ens(i)) == keys::Yes)
            toast->Show("Unlocked: " + name->text);
    }
    void remap(const CloneMap& m) override {
        m(menu);
        m(icon);
        m(name);
        m(price);
        m(toast);
    }

private:
    // Index of the instrument that was locked when the panel opened, or -1 when there is nothing
    // to announce.
    int locked_ = -1;
};

// Saving into a slot closes the panel; this says that it worked, and what the slot now holds.
class SlotSavedNotice : public ComponentOf<SlotSavedNotice> {
public:
    Toast* toast = nullptr;
    // Reads the count back from the prefs instead of taking it from the melody, so it has to run
    // after the save has stored it. Slot 2 with 12 notes gives "Saved in slot 2: 12 notes".
    void Saved(int slot) {
        const int notes = prefs().getInt(keys::listemizCountOf(slot));
        if (toast)
            toast->Show("Saved in slot " + std::to_string(slot) + ": " + std::to_string(notes) +
                        (notes == 1 ? " note" : " notes"));
    }
    void remap(const CloneMap& m) override { m(toast); }
};

// "12 notes": the length of the melody about to be played.
class MelodyLengthLabel : public ComponentOf<MelodyLengthLabel> {
public:
    ui::Text* label = nullptr;
    // Counts the melody at each opening, replacing the "0 NOTES" the label is built with.
    void onEnable() override {
        const auto n = NotesMenuSpawnControls::createUserNota.size();
        label->text = std::to_string(n) + (n == 1 ? " NOTE" : " NOTES");
    }
    void remap(const CloneMap& m) override { m(label); }
};

// What each slot holds, as the panel opens.
class SlotSummary : public ComponentOf<SlotSummary> {
public:
    // Indexed by slot - 1; entries left at nullptr are skipped.
    std::array<ui::Text*, 3> labels{};
    // Rewrites the save buttons' labels from the stored counts: "SLOT 2 - EMPTY" for 0, "SLOT 3 -
    // 12 NOTES" for 12.
    void onEnable() override {
        for (int slot = 1; slot <= 3; ++slot) {
            ui::Text* t = labels[std::size_t(slot - 1)];
            if (!t) continue;
            const int n = prefs().getInt(keys::listemizCountOf(slot));
            t->text =
                "SLOT " + std::to_string(slot) + (n == 0 ? " - EMPTY" : " - " + std::to_string(n) + " NOTES");
        }
    }
    void remap(const CloneMap& m) override {
        // Taken by reference so that the map changes the array's own pointers and not copies of
        // them.
        for (auto*& t : labels) m(t);
    }
};

// One line of text hung from the panel's top edge, so pos.y is negative going down. The box is 12
// taller than the type: size 22 gets a height of 34.
ui::Text& caption(Scene& scene, GameObject& box, std::string name, Vec2 pos, std::string text, int size,
                  Color color = kSoftText, float width = 400) {
    return widgets::text(scene, &box, std::move(name), kTop, pos, {width, float(size) + 12}, std::move(text),
                         size, color);
}

// A small "BACK" button at the bottom of a panel that closes it through the menu.
void closeButton(Scene& scene, GameObject& panel, const Controllers& c, float y = 56) {
    auto& close = widgets::button(scene, &widgets::panelBox(panel), "Close", kBottom, {0, y}, {220, 70},
                                  "CLOSE", "ui.button.grey");
    // Uses the same toggle as the other ways of closing a panel, so the menu stays informed;
    // hiding the panel directly would bypass it. The back button is tied to this same button and
    // so takes the same route.
    close.onClick.bind(c.menu, &NotaOlusturmaliMenuController::OnClickPanelController, &panel);
    widgets::backButton(panel, close);
}

void buildSongbook(Scene& scene, Panels& p, const Controllers& c) {
    GameObject& panel = widgets::modalPanel(scene, p.canvas, "Songbook Panel", {490, 560}, "SONGBOOK");
    GameObject& box = widgets::panelBox(panel);
    caption(scene, box, "Hint", {0, -92}, "Copy a song from the book, note by note", 22);
    auto& page = widgets::image(scene, &box, "Page", kCentre, {0, 4}, {440, 293}, "sheet.0");
    page.preserveAspect = true;
    // Handed out because turning pages happens in the menu controller; the buttons below only call
    // it, and this image starts at "sheet.0".
    p.songbookPage = &page;
    auto& prev = widgets::button(scene, &box, "Page Back", kBottom, {-160, 150}, {76, 64}, "",
                                 "ui.button.cyan", "arrow.left");
    prev.onClick.bind(c.menu, &NotaOlusturmaliMenuController::OnClickNoteListForward);
    auto& next = widgets::button(scene, &box, "Page Next", kBottom, {160, 150}, {76, 64}, "",
                                 "ui.button.cyan", "arrow.right");
    next.onClick.bind(c.menu, &NotaOlusturmaliMenuController::OnClickNoteListPrev);
    closeButton(scene, panel, c, 62);
    p.songbook = &panel;
}

void buildNoteList(Scene& scene, Panels& p, const Controllers& c) {
    GameObject& panel = widgets::modalPanel(scene, p.canvas, "Note List Panel", {460, 600}, "MY MELODIES");
    GameObject& box = widgets::panelBox(panel);
    caption(scene, box, "Hint", {0, -92}, "Play a melody you kept", 22);
    for (int slot = 1; slot <= 3; ++slot) {
        // Rows at 150, 54 and -42. "Last Played" at -138 continues the same step of 96 as a fourth
        // row.
        const float y = 150 - 96 * float(slot - 1);
        // Lies at the same spot as the slot's load button, so it is what the player sees when that
        // button's object is inactive. That is why loadButtons holds the objects and not the
        // buttons.
        auto& empty =
            widgets::text(scene, &box, "Empty Slot " + std::to_string(slot), kCentre, {0, y}, {360, 76},
                          "SLOT " + std::to_string(slot) + "  -  EMPTY", 24, kDimText, true);
        empty.raycastTarget = false;
        auto& load =
            widgets::button(scene, &box, "Load Slot " + std::to_string(slot), kCentre, {0, y}, {370, 80},
                            "MELODY " + std::to_string(slot), "ui.button.gold", "play.icon");
        // Closes the panel before the slot is loaded, the same order as the save buttons use.
        load.onClick.bind(c.menu, &NotaOlusturmaliMenuController::OnClickPanelController, &panel);
        load.onClick.bind(c.lists, &NoteListController::musicListAra, slot);
        p.loadButtons[std::size_t(slot - 1)] = &load.gameObject();
    }
    auto& last = widgets::button(scene, &box, "Last Played", kCentre, {0, -138}, {370, 80}, "LAST PLAYED",
                                 "ui.button.cyan", "restart.icon");
    last.onClick.bind(c.menu, &NotaOlusturmaliMenuController::OnClickPanelController, &panel);
    last.onClick.bind(c.lists, &NoteListController::butonListClic);
    closeButton(scene, panel, c);
    p.noteList = &panel;
}

// A big mode button with a line under its label saying what the mode is.
ui::Button& modeButton(Scene& scene, GameObject& box, std::string name, float y, std::string label,
                       std::string_view sprite, std::string_view icon, std::string line) {
    auto& b = widgets::button(scene, &box, std::move(name), kTop, {0, y}, {380, 84}, std::move(label), sprite,
                              icon);
    // The name is read back from the button because the parameter was already moved into it. At 62
    // below the button's centre, the 32-high hint starts 4 under the 84-high button.
    caption(scene, box, b.gameObject().name + " Hint", {0, y - 62}, std::move(line), 20, kDimText);
    return b;
}

void buildSelectGame(Scene& scene, Panels& p, const Controllers& c) {
    GameObject& panel =
        widgets::modalPanel(scene, p.canvas, "Select Game Mode", {470, 640}, "PLAY YOUR MELODY");
    GameObject& box = widgets::panelBox(panel);
    auto& length = caption(scene, box, "Length", {0, -94}, "0 NOTES", 24, kGoldText);
    length.bold = true;
    // On the panel and not the label, so each opening of the panel refreshes the count.
    panel.add<MelodyLengthLabel>().label = &length;

    auto& scored = modeButton(scene, box, "Scored Game", -170, "SCORED GAME", "ui.button.gold", "coin",
                              "Every note pays gold - miss one and it ends");
    // Both modes bind the list controller's step ahead of the menu's, so it has run by the time
    // the menu starts the game.
    scored.onClick.bind(c.lists, &NoteListController::setListControlSon);
    scored.onClick.bind(c.menu, &NotaOlusturmaliMenuController::OnClickCreateNoteGameTime);
    auto& free = modeButton(scene, box, "Free Play", -300, "FREE PLAY", "ui.button.cyan", "play.icon",
                            "Just the music: no score, no game over");
    free.onClick.bind(c.lists, &NoteListController::setListControlSon);
    free.onClick.bind(c.menu, &NotaOlusturmaliMenuController::OnClickCreateNoteGameUnTime);
    // Gets no handler here; it is returned in Panels for the caller to bind.
    p.keepInSlot = &widgets::button(scene, &box, "Keep In Slot", kTop, {0, -440}, {380, 76}, "KEEP IN A SLOT",
                                    "ui.button.grey", "save");
    auto& back = widgets::button(scene, &box, "Back", kBottom, {0, 56}, {220, 70}, "BACK", "ui.button.grey");
    back.onClick.bind(c.menu, &NotaOlusturmaliMenuController::OnClickPanelController, &panel);
    widgets::backButton(panel, back);
    p.selectGame = &panel;
}

void buildListControl(Scene& scene, Panels& p, const Controllers& c) {
    GameObject& panel =
        widgets::modalPanel(scene, p.canvas, "List Control Panel", {460, 560}, "KEEP YOUR MELODY");
    GameObject& box = widgets::panelBox(panel);
    caption(scene, box, "Hint", {0, -92}, "Saving over a slot replaces its melody", 22);
    auto& summary = panel.add<SlotSummary>();
    // Lives on the canvas, so it does not depend on the panel that the first click handler closes.
    // One instance serves the three slots, and buildPanels finds it there to give it the toast.
    auto& saved = p.canvas->add<SlotSavedNotice>();
    for (int slot = 1; slot <= 3; ++slot) {
        const float y = 120 - 96 * float(slot - 1);
        auto& save = widgets::button(scene, &box, "Save Slot " + std::to_string(slot), kCentre, {0, y},
                                     {380, 80}, "SLOT " + std::to_string(slot), "ui.button.cyan", "save");
        // The panel's own toggle first, so the button that opened it is usable again.
        save.onClick.bind(c.menu, &NotaOlusturmaliMenuController::OnClickPanelController, &panel);
        // Must stay ahead of Saved, which reads the count this stores; the other way round the
        // message would give the slot's old count.
        save.onClick.bind(c.lists, &NoteListController::musicListControl, slot);
        save.onClick.bind(&saved, &SlotSavedNotice::Saved, slot);
        // The summary writes into the button's own label, so the plain "SLOT 1" set above is
        // replaced when the panel opens.
        summary.labels[std::size_t(slot - 1)] = widgets::buttonLabel(save);
    }
    closeButton(scene, panel, c);
    p.listControl = &panel;
}

// Shared by the gold and diamond panels, which differ only in name, coin picture and button
// sprite. The instrument shown is not a parameter: PurchasePreview takes it from the menu's
// selectedValue at each opening.
GameObject& purchasePanel(Scene& scene, Panels& p, const Controllers& c, std::string name,
                          std::string_view coin, std::string_view buySprite) {
    GameObject& panel =
        widgets::modalPanel(scene, p.canvas, std::move(name), {440, 500}, "UNLOCK INSTRUMENT");
    GameObject& box = widgets::panelBox(panel);
    auto& preview = panel.add<PurchasePreview>();
    preview.menu = c.menu;
    preview.icon = &widgets::image(scene, &box, "Icon", kCentre, {0, 62}, {150, 150}, "instrument.0");
    preview.icon->preserveAspect = true;
    preview.name =
        &widgets::text(scene, &box, "Name", kCentre, {0, -34}, {360, 44}, "", 32, Color::white(), true);
    widgets::image(scene, &box, "Coin", kCentre, {-44, -88}, {40, 40}, coin).preserveAspect = true;
    preview.price =
        &widgets::text(scene, &box, "Price", kCentre, {40, -88}, {108, 44}, "0", 32, kGoldText, true);
    // The price box starts 10 to the right of the coin; left alignment keeps the number beside it
    // however many digits it has.
    preview.price->align = ui::Text::Align::Left;
    // As every question the game asks: the way back on the left, the yes on the right.
    auto& buy = widgets::button(scene, &box, "Buy", kBottom, {100, 62}, {180, 76}, "BUY", buySprite);
    // Names the same menu list that the preview copies its price from.
    buy.onClick.bind(c.menu, &NotaOlusturmaliMenuController::PanelTextControls,
                     std::string("ensturmanTexts"));
    auto& cancel =
        widgets::button(scene, &box, "Cancel", kBottom, {-100, 62}, {180, 76}, "LATER", "ui.button.grey");
    cancel.onClick.bind(c.menu, &NotaOlusturmaliMenuController::OnClickPanelController, &panel);
    widgets::backButton(panel, cancel);
    return panel;
}

// One bubble of the tutorial, returned inactive. The key names the object and is also given to
// TutorialControls as PPInfo, so each step needs its own.
GameObject& tutorialStep(Scene& scene, GameObject& overlay, const char* key, float y,
                         std::initializer_list<const char*> lines) {
    auto& bubble = widgets::image(scene, &overlay, std::string("Tutorial ") + key, kCentre, {0, y},
                                  {460, 250}, "ui.panel.light");
    GameObject& step = bubble.gameObject();
    widgets::image(scene, &step, "Icon", kTop, {0, 0}, {64, 64}, "music.note").preserveAspect = true;
    // Lines go down from -62 in steps of 34. Three end at about -147, clear of the button, whose
    // top is at -171 in the 250-high bubble; a fourth would run into it.
    float ly = -62;
    for (const char* line : lines) {
        widgets::text(scene, &step, "Line", kTop, {0, ly}, {420, 34}, line, 24, kSoftText);
        ly -= 34;
    }
    auto& controls = step.add<TutorialControls>();
    controls.PPInfo = key;
    auto& ok =
        widgets::button(scene, &step, "Got It", kBottom, {0, 46}, {200, 66}, "GOT IT", "ui.button.gold");
    // Passes the whole overlay and not just this step, so the dimming goes along with the bubble.
    ok.onClick.bind(&controls, &TutorialControls::OnClickPanelController, &overlay);
    widgets::backButton(step, ok);
    step.setActive(false);
    return step;
}

}  // namespace

// The panels come first and the toast last, so the toast pointers are filled in at the end; until
// then the components hold nullptr, which they check before showing a message.
Panels buildPanels(Scene& scene, const Controllers& c) {
    Panels p;
    p.canvas = &widgets::overlayCanvas(scene, "Panels", kPanelOrder);
    buildSongbook(scene, p, c);
    buildNoteList(scene, p, c);
    buildSelectGame(scene, p, c);
    buildListControl(scene, p, c);
    p.getGold = &purchasePanel(scene, p, c, "Get Gold Panel", "coin", "ui.button.gold");
    p.getDia = &purchasePanel(scene, p, c, "Get Dia Panel", "diamond", "ui.button.cyan");
    p.warning = &widgets::warningPanel(scene, p.canvas).gameObject();
    // Low on the screen: the game-mode panel, back after a save, must stay readable under it.
    Toast& toast = widgets::toast(scene, p.canvas, {0, -352});
    p.canvas->get<SlotSavedNotice>()->toast = &toast;
    p.getGold->get<PurchasePreview>()->toast = &toast;
    p.getDia->get<PurchasePreview>()->toast = &toast;
    return p;
}

Tutorial buildTutorial(Scene& scene) {
    Tutorial t;
    GameObject& canvas = widgets::overlayCanvas(scene, "Tutorial", kTutorialOrder);
    GameObject& overlay = ui::rectObject(scene, "Tutorial Main", &canvas, kCentre, {}, {0, 0});
    overlay.get<ui::RectTransform>()->stretch();
    // Dims the full screen. The image is left as a touch target, so taps beside the bubble do not
    // reach the panels beneath.
    overlay.add<ui::Image>().color = Color{0, 0, 0.03f, 0.62f};
    t.steps[0] = &tutorialStep(scene, overlay, keys::T1, -300,
                               {"Pick an instrument to play.", "Locked ones open for gold or diamonds;",
                                "the preview button lets you hear them."});
    t.steps[1] = &tutorialStep(scene, overlay, keys::T2, -330,
                               {"Tap the coloured notes to write", "your melody, one row per note.",
                                "Untick a row for a rest, then SAVE."});
    t.steps[2] = &tutorialStep(scene, overlay, keys::T3, -330,
                               {"Now choose how to play it:", "the scored game pays gold per note,",
                                "free play is just for the music."});
    // The steps are inactive too, so showing one takes activating both the overlay and that step.
    overlay.setActive(false);
    t.main = &overlay;
    return t;
}

GameObject& noteRowTemplate(Scene& scene) {
    // A template to be cloned for each note, so whatever is set up here is the starting state of
    // every row.
    GameObject& row = scene.createTemplate("Note Row");
    row.add<ui::RectTransform>().place(kTop, {}, kRowSize);
    auto& bg = row.add<ui::Image>();
    bg.sprite = art::sprite("note.row");
    bg.type = ui::Image::Type::Sliced;
    bg.raycastTarget = false;
    // Child 0 is the number label; children 1 to 7 are Do to Si, so a toggle's index is its note.
    auto& number = widgets::text(scene, &row, "Text", kLeft, {30, 0}, {50, 40}, "1.", 22, kGoldText, true);
    number.raycastTarget = false;
    // Toggles are centred at 89, 147 and so on up to 437, 4 apart at 54 wide. The last ends at
    // 464, just inside the 470 of kRowSize, so a wider step would push Si out of the row.
    for (int i = 0; i < 7; ++i) {
        GameObject& t =
            ui::rectObject(scene, kNoteNames[std::size_t(i)], &row, kLeft, {89 + 58 * float(i), 0}, {54, 38});
        t.tag = kNoteNames[std::size_t(i)];
        // This image takes the touches for the toggle; the coloured fill and the name above it are
        // switched off as targets so they do not catch them instead.
        auto& back = t.add<ui::Image>();
        back.sprite = art::sprite("ui.panel");
        back.type = ui::Image::Type::Sliced;
        back.color = Color{0.55f, 0.62f, 0.85f, 0.55f};
        auto& on = widgets::fill(scene, &t, "On", "ui.button", art::palette::kNotes[std::size_t(i)]);
        // Leaves a margin of 2, so the backing still shows as a rim around the colour when the
        // note is on.
        on.gameObject().get<ui::RectTransform>()->stretch(2);
        on.raycastTarget = false;
        auto& name = widgets::text(scene, &t, "Name", kCentre, {}, {50, 32}, kNoteNames[std::size_t(i)], 18,
                                   Color::white(), true);
        name.raycastTarget = false;
        auto& toggle = t.add<ui::Toggle>();
        toggle.graphic = &on;
        auto& relay = t.add<NotaSecimToggle>();
        toggle.onValueChanged.bindValue(&relay, &NotaSecimToggle::ValueChanged);
        // Set without notifying because the relay is already bound; a plain change could report a
        // choice the player never made. Rows therefore start with no note ticked.
        toggle.setIsOnWithoutNotify(false);
    }
    // Added once the label and the seven toggles are in place, so the row's children are complete
    // by then.
    row.add<NotaSecim>();
    return row;
}

}  // namespace tf::melody_menu
