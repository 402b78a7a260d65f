// Scene 2, the melody-maker menu: the instrument list with prices and lock covers, the note
// panel with the composer (the note buttons and the scrolling note rows), the saved melodies,
// the game-mode panel, the warning panel, the first-visit tutorial and the balances.
#include <string>

#include "art/catalog.h"
#include "melody/nota_olusturmali_menu_controller.h"
#include "melody/note_list_controller.h"
#include "melody/note_rates.h"
#include "melody/notes_menu_spawn_controls.h"
#include "melody/trailer_sounds_controller.h"
#include "online/admob_banner.h"
#include "online/menu_ads_controller.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/ui/ui.h"
#include "progress/balance.h"
#include "progress/loading_controller.h"
#include "scenes/melody_menu/melody_menu_parts.h"
#include "scenes/shared/advert_parts.h"
#include "scenes/shared/melody_parts.h"
#include "scenes/shared/scenes.h"
#include "scenes/shared/widgets.h"
#include "soundgen/content_sounds.h"

namespace tf {

namespace {

using namespace melody_menu;
using melody_scene::Instrument;

const Color kSoftText = Color::hex(0xDCEBFF);
const Color kGoldText = Color::hex(0xFFE08A);
const Color kTitleText = Color::hex(0xBFE9FF);
// Given to the loading screen. The menu's own canvas uses 0, so the screen comes out above it.
constexpr int kLoadingOrder = 50;
// Sized to the grid in instrumentCard: the column centres are 252 apart, which leaves 12 between
// cards, and the rows are 205 apart, which leaves 15. Change the size and the spacing together.
constexpr Vec2 kCardSize{240, 190};
// Used for the viewport, the width of the rows' content and the place and height of the scroll
// bar, so the three stay in step.
constexpr Vec2 kViewportSize{470, 250};

// Names the chosen instrument on the note panel whenever the panel opens.
class ChosenInstrumentName : public ComponentOf<ChosenInstrumentName> {
public:
    // Sits on the banner, while this component sits on the note panel itself, because the panel is
    // what gets switched on and off.
    ui::Text* label = nullptr;
    void onEnable() override {
        const auto& list = melody_scene::instruments();
        // Read only at the moment the panel is enabled, so the choice must be stored before the
        // panel is activated. A later change shows up the next time it opens.
        const int i = NotaOlusturmaliMenuController::selectedValue;
        // An index outside the list leaves the label with the text it already had.
        if (i >= 0 && i < int(list.size()))
            label->text = melody_scene::displayName(list[std::size_t(i)].name);
    }
    void remap(const CloneMap& m) override { m(label); }
};

// A hint in the empty note list, hidden once the first row is in.
class EmptyListHint : public ComponentOf<EmptyListHint> {
public:
    // Must not be the object that carries this component, or one above it: hiding it would then
    // stop the updates that bring it back.
    GameObject* hint = nullptr;
    GameObject* rows = nullptr;
    // Works from the row count on every update, so the code that adds or deletes rows never has to
    // report to it. Both pointers must be set before the first update.
    void update() override {
        int live = 0;
        // A destroyed row can still be listed as a child, so it counts as 0. With one row left and
        // that row just destroyed, childCount() is 1 but live is 0, and the hint returns.
        for (int i = 0; i < rows->childCount(); ++i) live += rows->child(i)->destroyed() ? 0 : 1;
        // Touches the hint only when its state has to flip, not on every update.
        if (hint->activeSelf() != (live == 0)) hint->setActive(live == 0);
    }
    void remap(const CloneMap& m) override {
        m(hint);
        m(rows);
    }
};

// Carries the header's controls to buildMelodyMenuScene, which gives the two balance labels to the
// menu controller and binds the home button.
struct Header {
    ui::Text* gold = nullptr;
    ui::Text* diamonds = nullptr;
    ui::Button* home = nullptr;
};

Header buildHeader(Scene& scene, GameObject& canvas) {
    Header h;
    h.home = &widgets::button(scene, &canvas, "Home Button", {0, 1}, {52, -52}, {72, 72}, "",
                              "ui.button.cyan", "home.icon");
    widgets::text(scene, &canvas, "Title", kTop, {34, -52}, {340, 56}, "MELODY MAKER", 36, kTitleText, true);
    h.gold = &widgets::balanceLabel(scene, &canvas, "Gold", kTop, {-96, -124}, "coin");
    h.diamonds = &widgets::balanceLabel(scene, &canvas, "Diamonds", kTop, {96, -124}, "diamond");
    return h;
}

// One instrument card: its picture, name and bonus; a lock cover with the price while it is not
// owned; a preview button on top of both.
void instrumentCard(Scene& scene, GameObject& panel, const Controllers& c, int i, const Instrument& in) {
    // Two columns, filled left to right. The integer division i / 2 gives the row: card 0 lands at
    // (-126, 150), card 1 at (126, 150) and card 3 at (126, -55).
    const Vec2 pos{i % 2 == 0 ? -126.f : 126.f, 150 - 205 * float(i / 2)};
    const std::string currency = melody_scene::currencyText(in.currency);
    const bool gold = in.currency == content::Currency::Gold;
    auto& card = widgets::button(scene, &panel, "Instrument " + std::to_string(i), kCentre, pos, kCardSize,
                                 "", "ui.panel.light");
    // The card and its lock cover both pass the currency first. They then part: the card goes on
    // to SelectedButtonController, the cover to ReceptionPanel. Both pass i, the place in
    // melody_scene::instruments().
    card.onClick.bind(c.menu, &NotaOlusturmaliMenuController::OnClickSelectGoldDia, currency);
    card.onClick.bind(c.menu, &NotaOlusturmaliMenuController::SelectedButtonController, i);
    GameObject& o = card.gameObject();
    // Three numbers identify an instrument and must not be swapped: i is its place in the list,
    // in.art picks the picture and in.content picks the sound.
    auto& icon = widgets::image(scene, &o, "Icon", kCentre, {0, 16}, {116, 116},
                                "instrument." + std::to_string(in.art));
    icon.preserveAspect = true;
    // The picture takes no taps itself, so they count for the card. The name and the bonus icon
    // are set up the same way.
    icon.raycastTarget = false;
    widgets::text(scene, &o, "Name", kBottom, {0, 28}, {220, 36}, melody_scene::displayName(in.name), 26,
                  Color::white(), true)
        .raycastTarget = false;
    auto& bonusIcon =
        widgets::image(scene, &o, "Bonus Icon", {0, 1}, {28, -26}, {28, 28}, gold ? "coin" : "diamond");
    bonusIcon.preserveAspect = true;
    bonusIcon.raycastTarget = false;
    // Gold instruments multiply and diamond ones add, and the sign says which: a bonus of 3 reads
    // "x3" with a coin or "+3" with a diamond.
    auto& bonus = widgets::text(scene, &o, "Bonus", {0, 1}, {76, -26}, {60, 30},
                                (gold ? "x" : "+") + std::to_string(in.bonus), 22, kGoldText, true);
    bonus.align = ui::Text::Align::Left;

    // Made after the picture, name and bonus so that it lies over them, and before the preview
    // button so that the preview stays within reach on a locked card.
    auto& cover = widgets::button(scene, &o, "Lock Cover", kCentre, {}, kCardSize, "", "ui.lockcover");
    // Ties the cover to the card's own rectangle, whatever size it was created with.
    cover.gameObject().get<ui::RectTransform>()->stretch();
    cover.onClick.bind(c.menu, &NotaOlusturmaliMenuController::OnClickSelectGoldDia, currency);
    cover.onClick.bind(c.menu, &NotaOlusturmaliMenuController::ReceptionPanel, i);
    // The cover's picture carries the lock on its left; the price sits to its right.
    GameObject& lock = cover.gameObject();
    widgets::image(scene, &lock, "Currency", kCentre, {4, 6}, {38, 38}, gold ? "coin" : "diamond")
        .preserveAspect = true;
    // The price label is a child of the lock cover: owning the instrument hides both.
    auto& price = widgets::text(scene, &lock, "Price", kCentre, {74, 6}, {96, 44}, balanceText(in.price), 32,
                                kGoldText, true);
    price.align = ui::Text::Align::Left;
    // The list has no index of its own: entry i belongs to instrument i only because the cards are
    // built in list order, with one price label each.
    c.menu->ensturmanTexts.push_back(&price);
    // On the cover, and gone with it: an advert lends the instrument for one melody.
    ui::Button& once = advert_parts::playOnceButton(scene, &lock, kBottom, {0, 30}, {160, 42}, "PLAY ONCE");
    once.onClick.bind(c.adverts, &MenuADSController::InterstatialButtonNoteMenu, i);

    // A child of the card and not of the cover, so it remains when the cover is hidden.
    auto& preview = widgets::button(scene, &o, "Preview", {1, 1}, {-32, -32}, {52, 52}, "", "ui.button.cyan",
                                    "speaker.on");
    preview.onClick.bind(c.instrumentPreviews, &TrailerSoundsController::OnClickPlayAudioSource,
                         content::instrumentPreview(in.content));
}

// Left active, unlike the note panel, so the scene opens on the choice of instrument. Each card
// binds to the controllers in c, which must be filled in beforehand.
GameObject& buildInstrumentPanel(Scene& scene, GameObject& canvas, const Controllers& c) {
    GameObject& panel = ui::rectObject(scene, "Select Instrument Panel", &canvas, kCentre, {}, {0, 0});
    panel.get<ui::RectTransform>()->stretch();
    widgets::text(scene, &panel, "Heading", kTop, {0, -190}, {460, 40}, "CHOOSE YOUR INSTRUMENT", 28,
                  kSoftText, true);
    const auto& list = melody_scene::instruments();
    for (int i = 0; i < int(list.size()); ++i) instrumentCard(scene, panel, c, i, list[std::size_t(i)]);
    // Items along the bottom edge are raised by kBannerSpace to stay clear of the advert banner.
    widgets::text(scene, &panel, "Footer", kBottom, {0, 50 + advert_parts::kBannerSpace}, {480, 30},
                  "Gold instruments multiply the gold per note,", 21, Color::hex(0x9FB4DA));
    widgets::text(scene, &panel, "Footer 2", kBottom, {0, 24 + advert_parts::kBannerSpace}, {480, 30},
                  "diamond instruments add diamonds.", 21, Color::hex(0x9FB4DA));
    return panel;
}

// The three buttons are returned without a click handler for buildMelodyMenuScene to bind, since
// their actions involve panels and controllers that are tied together there.
struct NotePanel {
    GameObject* panel = nullptr;
    ui::Button* back = nullptr;
    ui::Button* myMelodies = nullptr;
    ui::Button* songbook = nullptr;
};

// The scrolling list of note rows: a masked viewport, the rows' content and its scroll bar.
void buildNoteList(Scene& scene, GameObject& panel, NotesMenuSpawnControls& composer) {
    GameObject& viewport = ui::rectObject(scene, "Note List", &panel, kTop, {-10, -437}, kViewportSize);
    auto& well = viewport.add<ui::Image>();
    well.sprite = art::sprite("ui.panel");
    well.type = ui::Image::Type::Sliced;
    well.color = Color{0.7f, 0.78f, 1, 0.55f};
    // Cuts the rows off at the viewport's edge as they scroll.
    viewport.add<ui::Mask>();
    auto& scroll = viewport.add<ui::ScrollRect>();
    // Belongs to the viewport and not to the content. Inside the content it would be laid out as a
    // row and counted by EmptyListHint, which would then never find the list empty.
    auto& hint = widgets::text(scene, &viewport, "Empty Hint", kCentre, {}, {420, 90},
                               "Tap a note below to start", 26, Color::hex(0x9FB4DA));
    GameObject& content = ui::rectObject(scene, "Note Content", &viewport, kTop, {}, {kViewportSize.x, 0});
    auto& layout = content.add<ui::VerticalLayout>();
    // With rows 50 high, a gap of 6 and a padding of 8, each row starts 56 below the last. Four
    // rows end at 226 of the viewport's 250, and a strip of the fifth shows that the list scrolls.
    layout.spacing = 6;
    layout.padding = 8;
    layout.childHeight = 50;
    scroll.content = content.get<ui::RectTransform>();
    scroll.viewport = viewport.get<ui::RectTransform>();
    auto& empty = viewport.add<EmptyListHint>();
    empty.hint = &hint.gameObject();
    empty.rows = &content;

    // A child of the panel, outside the mask, so it isn't cut off. The viewport's right edge is at
    // 225 (235 less its shift of 10) and the track starts at 232.
    auto& track = widgets::image(scene, &panel, "Note Scrollbar", kTop, {kViewportSize.x / 2 + 4, -437},
                                 {14, kViewportSize.y - 8}, "ui.scroll.track");
    auto& handle =
        widgets::image(scene, &track.gameObject(), "Handle", kCentre, {}, {14, 60}, "ui.scroll.handle");
    auto& bar = track.gameObject().add<ui::Scrollbar>();
    bar.handleRect = handle.gameObject().get<ui::RectTransform>();
    scroll.verticalScrollbar = &bar;

    // The composer gets the same bar, scroll view and content as the hint and the scroll
    // rectangle, so the rows it adds under the content are the ones they see.
    composer.noteScrollbar = &bar;
    composer.noteScrollView = &scroll;
    composer.noteContent = &content;
}

// A square icon button with a caption under it.
ui::Button& actionButton(Scene& scene, GameObject& panel, std::string name, float x, std::string_view icon,
                         std::string_view sprite, std::string label) {
    auto& b = widgets::button(scene, &panel, name, kBottom, {x, 196 + advert_parts::kBannerSpace}, {108, 72},
                              "", sprite, icon);
    // The caption is placed on the panel beside the button, not inside it, and takes no taps. The
    // button covers heights 160 to 232 and the caption 126 to 154, both before the banner space is
    // added.
    widgets::text(scene, &panel, name + " Caption", kBottom, {x, 140 + advert_parts::kBannerSpace}, {120, 28},
                  std::move(label), 19, kSoftText, true)
        .raycastTarget = false;
    return b;
}

// Builds the panel while it is active and hides it at the end. The actions that need only the
// composer or the preview speakers are bound here, the others in buildMelodyMenuScene.
NotePanel buildNotePanel(Scene& scene, GameObject& canvas, const Controllers& c) {
    NotePanel np;
    GameObject& panel = ui::rectObject(scene, "Note Panel", &canvas, kCentre, {}, {0, 0});
    panel.get<ui::RectTransform>()->stretch();
    np.panel = &panel;
    NotaOlusturmaliMenuController& menu = *c.menu;

    // The banner: back, the chosen instrument on its switchable frame, and its name.
    auto& banner =
        widgets::image(scene, &panel, "Note Icon Background", kTop, {0, -238}, {490, 140}, "note.icon.bg.1");
    // The menu controller gets the banner and both frames it can show. The banner starts on the
    // second, the same sprite as image2.
    menu.mainNoteIconBG = &banner;
    menu.image1 = art::sprite("note.icon.bg.0");
    menu.image2 = art::sprite("note.icon.bg.1");
    GameObject& b = banner.gameObject();
    np.back = &widgets::button(scene, &b, "Back Button", kLeft, {46, 0}, {60, 60}, "", "ui.button.cyan",
                               "arrow.left");
    auto& icon = widgets::image(scene, &b, "Instrument Icon", kLeft, {140, 0}, {104, 104}, "instrument.0");
    icon.preserveAspect = true;
    // The picture itself becomes a button, so a tap on the instrument calls the frame change.
    icon.gameObject().add<ui::Button>().onClick.bind(
        c.menu, &NotaOlusturmaliMenuController::OnClickChangeNoteIconsImage);
    menu.iconImage = &icon;
    auto& name = widgets::text(scene, &b, "Instrument Name", kLeft, {318, 18}, {260, 44}, "", 32,
                               Color::white(), true);
    // Placed on the panel, because its onEnable has to run when the panel is shown.
    panel.add<ChosenInstrumentName>().label = &name;
    widgets::text(scene, &b, "Banner Hint", kLeft, {318, -24}, {260, 30}, "Write your melody", 22, kSoftText);

    buildNoteList(scene, panel, *c.composer);

    // The note buttons, Do to Si: each adds a row and plays the note on the chosen instrument.
    for (int n = 1; n <= 7; ++n) {
        // Seven buttons 70 apart and 66 wide, centred on the panel: Do is at -210, Fa at 0 and Si
        // at 210.
        auto& note = widgets::button(scene, &panel, std::string("Note ") + kNoteNames[std::size_t(n - 1)],
                                     kBottom, {-210 + 70 * float(n - 1), 300 + advert_parts::kBannerSpace},
                                     {66, 66}, "", "note.button." + std::to_string(n - 1));
        // The composer counts notes from 1, while the speaker and the sprites count from 0. A tap
        // on Mi calls AddNote(3) and OnClickNotesButton(2).
        note.onClick.bind(c.composer, &NotesMenuSpawnControls::AddNote, n);
        note.onClick.bind(c.notePreviews, &TrailerSoundsController::OnClickNotesButton, n - 1);
    }

    // The four actions stand 126 apart and are 108 wide, which leaves 18 between them.
    auto& del = actionButton(scene, panel, "Delete Button", -189, "trash", "ui.button.grey", "DELETE");
    del.onClick.bind(c.composer, &NotesMenuSpawnControls::DeleteNote);
    np.myMelodies = &actionButton(scene, panel, "My Melodies Button", -63, "restart.icon", "ui.button.cyan",
                                  "MY MELODIES");
    np.songbook =
        &actionButton(scene, panel, "Songbook Button", 63, "music.note", "ui.button.cyan", "SONGBOOK");
    auto& save = actionButton(scene, panel, "Save Button", 189, "save", "ui.button.gold", "SAVE & PLAY");
    save.onClick.bind(c.composer, &NotesMenuSpawnControls::SaveNote);
    widgets::text(scene, &panel, "Note Hint", kBottom, {0, 42 + advert_parts::kBannerSpace}, {480, 30},
                  "One row per note: untick a row for a rest", 21, Color::hex(0x9FB4DA));
    // Hidden until the menu controller opens it. The pointers in np stay usable meanwhile, and
    // more is still added to the panel by buildSharing.
    panel.setActive(false);
    return np;
}

}  // namespace

// Builds the scene in three stages whose order matters. The controllers come first, because the
// builders bind clicks straight to them. The panels and widgets follow, and each builder returns
// the parts that others need. Last, the controllers receive pointers to those parts, and the
// buttons that reach across panels are bound. From then on a tap goes from a button to a
// controller, which works on the panels it was given here.
void buildMelodyMenuScene(Scene& scene) {
    GameObject& canvas = widgets::overlayCanvas(scene, "Menu Canvas", 0);
    // The background fills the canvas, so it is kept from taking taps.
    widgets::fill(scene, &canvas, "Background", "ui.bg.melody", Color::white()).raycastTarget = false;

    Controllers c;
    GameObject& controllers = scene.create("Melody Menu");
    // Created now, awake later: the menu controller reads its labels and tutorial when the scene
    // goes live, after everything below is built.
    c.menu = &controllers.add<NotaOlusturmaliMenuController>();
    // Adverts: the banner along the bottom, one-time use of locked instruments, and now and then
    // a random advert when the player goes back from the note panel to the instruments.
    controllers.add<AdmobBanner>().adsController = advert_parts::unitIdentifiers();
    c.adverts = &controllers.add<MenuADSController>();
    c.adverts->adsController = advert_parts::unitIdentifiers();
    c.adverts->adsPosibilityCount = advert_parts::kRandomAdvertChance;
    // Lets the advert controller reach the menu controller, as it serves the PLAY ONCE buttons on
    // the locked cards.
    c.adverts->_notaOlusturmaliMenuController = c.menu;
    c.composer = &scene.create("Composer", &controllers).add<NotesMenuSpawnControls>();
    c.lists = &scene.create("Melody Lists", &controllers).add<NoteListController>();
    // Instruments and notes have a speaker each, so each TrailerSoundsController keeps its own
    // source, clips and pitches. Both play on the music bus.
    GameObject& previewSpeaker = scene.create("Instrument Previews", &controllers);
    c.instrumentPreviews = &previewSpeaker.add<TrailerSoundsController>();
    c.instrumentPreviews->mainAudioSource = &previewSpeaker.add<AudioSource>();
    c.instrumentPreviews->mainAudioSource->setBus(AudioBus::Music);
    GameObject& noteSpeaker = scene.create("Note Previews", &controllers);
    c.notePreviews = &noteSpeaker.add<TrailerSoundsController>();
    c.notePreviews->mainAudioSource = &noteSpeaker.add<AudioSource>();
    c.notePreviews->mainAudioSource->setBus(AudioBus::Music);

    // All six pointers in c must be set by now, since the builders below bind to them.
    Header header = buildHeader(scene, canvas);
    GameObject& instrumentPanel = buildInstrumentPanel(scene, canvas, c);
    NotePanel notes = buildNotePanel(scene, canvas, c);
    // Has to come before buildSharing, which puts its own panels on this canvas and uses the
    // warning panel.
    Panels panels = buildPanels(scene, c);
    buildSharing(scene, *notes.panel, *panels.canvas, *c.composer, panels.warning);
    Tutorial tutorial = buildTutorial(scene);
    LoadingController& loading = widgets::loadingScreen(scene, kLoadingOrder);

    NotaOlusturmaliMenuController& menu = *c.menu;
    menu._loadingController = &loading;
    // The menu and the advert controller share one loading screen, and the warning panel is
    // likewise one object given to several controllers.
    c.adverts->_loadingController = &loading;
    c.adverts->warningPanel = panels.warning;
    menu.selectEnsturmanPanel = &instrumentPanel;
    menu.selectNotePanel = notes.panel;
    menu.getGoldPanel = panels.getGold;
    menu.getDiaPanel = panels.getDia;
    menu.warningPanel = panels.warning;
    menu.highTextInfo = header.gold;
    menu.diaTextInfo = header.diamonds;
    // This is the button on the note panel that opens the saved melodies, whereas listNoteButton
    // is the one that opens the panel for saving into a slot.
    menu.listLoadButton = notes.myMelodies;
    menu.listNoteButton = panels.keepInSlot;
    menu.backButton = notes.back;
    menu.TMain = tutorial.main;
    menu.T1 = tutorial.steps[0];
    menu.T2 = tutorial.steps[1];
    menu.T3 = tutorial.steps[2];
    menu.noteListBG = panels.songbookPage;
    for (int i = 0; i < 4; ++i) menu.notes.push_back(art::sprite("sheet." + std::to_string(i)));
    // Fills three lists in step, so one instrument index fits them all: the third instrument has
    // its picture, bonus and clip at index 2, whatever its art and content numbers are.
    for (const Instrument& in : melody_scene::instruments()) {
        menu.mainIconImage.push_back(art::sprite("instrument." + std::to_string(in.art)));
        menu.puanList.push_back(in.bonus);
        c.notePreviews->mainAudioClips.push_back(content::instrumentClip(in.content));
    }
    try {
        // Entry n - 1 is the pitch for note button n, so the rates must come in the order of the
        // buttons. The call is made once, before the first push: if it throws, the list stays
        // empty, the error is logged and the rest of the scene is still wired.
        for (const auto& r : content::noteRates()) c.notePreviews->audioPitchValue.push_back(r.rate);
    } catch (const std::exception& e) {
        Log::error(std::string("No note previews: ") + e.what());
    }

    NotesMenuSpawnControls& composer = *c.composer;
    composer._notaOlusumController = &menu;
    composer.warningPanel = panels.warning;
    composer.selectGamePanel = panels.selectGame;
    // The composer copies this row for each note, so it needs the template before the first note
    // is added.
    composer.notaTemplate = &noteRowTemplate(scene);
    // The menu controller holds this same button.
    composer.backButton = notes.back;

    NoteListController& lists = *c.lists;
    lists.selectGamePanel = panels.selectGame;
    lists.listPanel = panels.listControl;
    // The array counts from 0 and the controller's fields from 1.
    lists.loadButton1 = panels.loadButtons[0];
    lists.loadButton2 = panels.loadButtons[1];
    lists.loadButton3 = panels.loadButtons[2];
    lists.warningPanel = panels.warning;

    header.home->onClick.bind(&menu, &NotaOlusturmaliMenuController::OnClickHomeButton);
    notes.back->onClick.bind(&menu, &NotaOlusturmaliMenuController::OnClickBackButton);
    // A second action on the same button: each press goes to the menu controller and also to the
    // advert controller.
    notes.back->onClick.bind(c.adverts, &MenuADSController::OnClickRandomAdsButton);
    // Esc: the topmost panel's way back, then from the note panel back to the instruments, and from
    // there home.
    widgets::backButton(*notes.panel, *notes.back);
    widgets::backKey(scene, header.home);
    // One handler serves three buttons, and the panel bound with it says which one is meant: the
    // saved melodies, the slots or the songbook.
    notes.myMelodies->onClick.bind(&menu, &NotaOlusturmaliMenuController::OnClickPanelController,
                                   panels.noteList);
    // The same tap also calls the list controller, so it is told each time the player asks for the
    // saved melodies.
    notes.myMelodies->onClick.bind(&lists, &NoteListController::awakwControl);
    panels.keepInSlot->onClick.bind(&menu, &NotaOlusturmaliMenuController::OnClickPanelController,
                                    panels.listControl);
    notes.songbook->onClick.bind(&menu, &NotaOlusturmaliMenuController::OnClickPanelController,
                                 panels.songbook);
}

}  // namespace tf
