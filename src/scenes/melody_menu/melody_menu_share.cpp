// The melody maker's share and import panels, and the two buttons on the note panel that open them.
#include <string>

#include "melody/melody_share_controller.h"
#include "melody/notes_menu_spawn_controls.h"
#include "platform/ui/ui.h"
#include "progress/wrapped_text.h"
#include "scenes/melody_menu/melody_menu_parts.h"
#include "scenes/shared/advert_parts.h"
#include "scenes/shared/melody_parts.h"
#include "scenes/shared/my_music_widgets.h"
#include "scenes/shared/widgets.h"

namespace tf::melody_menu {

namespace {
const Color kSoftText = Color::hex(0xDCEBFF);
const Color kGoldText = Color::hex(0xFFE08A);
// Colours the message on the import panel. The message on the share panel uses the soft text
// colour.
const Color kRefusal = Color::hex(0xFFB4A8);
}  // namespace

// Creates the controller first, then both panels, and binds every button to it. The two buttons on
// the note panel open the panels, and the texts, the picture and the input field are handed to the
// controller through its pointers. The composer must already exist, and panelsCanvas must come
// from buildPanels.
MelodyShareController& buildSharing(Scene& scene, GameObject& notePanel, GameObject& panelsCanvas,
                                    NotesMenuSpawnControls& composer, GameObject* warningPanel) {
    // Lives on the composer's own object, so it shares the composer's lifetime. The reference
    // returned at the end points to it.
    auto& share = composer.gameObject().add<MelodyShareController>();
    share.composer = &composer;
    share.warningPanel = warningPanel;
    for (const auto& in : melody_scene::instruments()) {
        // The two lists run in the menu's instrument order, so one index gives both program and
        // name. The program is looked up through in.content, because the content table has its own
        // numbering.
        share.programs.push_back(content::instruments()[std::size_t(in.content)].program);
        share.instrumentNames.push_back(melody_scene::displayName(in.name));
    }

    // Under the composer's own buttons, clear of the balances at the top, at a size to be read.
    const float y = 96 + advert_parts::kBannerSpace;
    // Before the banner space is added, these buttons cover heights 71 to 121. That fits between
    // the action captions, which end at 126, and the hint line, whose top is at 57.
    widgets::button(scene, &notePanel, "Import Melody Button", {0.5f, 0}, {-112, y}, {200, 50}, "IMPORT",
                    "ui.button.cyan")
        .onClick.bind(&share, &MelodyShareController::OnClickOpenImport);
    widgets::button(scene, &notePanel, "Share Button", {0.5f, 0}, {112, y}, {200, 50}, "SHARE",
                    "ui.button.gold")
        .onClick.bind(&share, &MelodyShareController::OnClickShare);

    GameObject& panel =
        widgets::modalPanel(scene, &panelsCanvas, "Share Panel", {500, 720}, "SHARE YOUR MELODY");
    GameObject& box = widgets::panelBox(panel);
    // Starts empty, as do the code and the export message; the controller holds the pointers
    // through which they are filled.
    share.summary = &widgets::text(scene, &box, "Summary", kTop, {0, -94}, {440, 30}, "", 22, kSoftText);
    // The square is 320 high and centred at -276, so it ends at -436, just above the heading that
    // starts at -444.
    auto& qr = widgets::image(scene, &box, "QR Code", kTop, {0, -276}, {320, 320}, "");
    qr.preserveAspect = true;
    share.qrImage = &qr;
    widgets::text(scene, &box, "Code Heading", kTop, {0, -458}, {440, 28}, "Scan it, or send the code:", 21,
                  kSoftText);
    share.codeText = &my_music::wrappedText(scene, &box, "Code", -494, 460, 3, 22, kGoldText, 30);
    share.exportMessage =
        &my_music::wrappedText(scene, &box, "Export Message", -600, 460, 2, 18, kSoftText, 44);
    auto& closeShare =
        widgets::button(scene, &box, "Close", kBottom, {-110, 56}, {200, 70}, "CLOSE", "ui.button.grey");
    closeShare.onClick.bind(&share, &MelodyShareController::OnClickCloseShare);
    // Makes the back key act as CLOSE, so both ways out go through OnClickCloseShare. The import
    // panel does the same with its own button.
    widgets::backButton(panel, closeShare);
    widgets::button(scene, &box, "Export", kBottom, {110, 56}, {200, 70}, "SAVE .MID", "ui.button.cyan")
        .onClick.bind(&share, &MelodyShareController::OnClickExport);
    share.sharePanel = &panel;

    GameObject& in =
        widgets::modalPanel(scene, &panelsCanvas, "Import Melody Panel", {500, 500}, "IMPORT A MELODY");
    GameObject& inBox = widgets::panelBox(in);
    widgets::text(scene, &inBox, "Hint", kTop, {0, -100}, {450, 30}, "Paste or type a melody code,", 22,
                  kSoftText);
    widgets::text(scene, &inBox, "Hint 2", kTop, {0, -132}, {450, 30}, "or the path of a MIDI file (.mid).",
                  22, kSoftText);
    widgets::text(scene, &inBox, "Hint 3", kTop, {0, -164}, {450, 30},
                  "You can drop a file on the window too.", 20, kSoftText);
    // One field takes either a melody code or the path of a MIDI file, and IMPORT passes through
    // the same handler for both.
    share.codeField =
        &my_music::inputBox(scene, &inBox, "Code", kTop, {0, -230}, {440, 64}, "TF1-...", 20, 4096);
    share.importMessage = &my_music::wrappedText(scene, &inBox, "Message", -284, 440, 4, 20, kRefusal, 38);
    auto& closeImport =
        widgets::button(scene, &inBox, "Close", kBottom, {-110, 56}, {200, 70}, "CLOSE", "ui.button.grey");
    closeImport.onClick.bind(&share, &MelodyShareController::OnClickCloseImport);
    widgets::backButton(in, closeImport);
    widgets::button(scene, &inBox, "Import", kBottom, {110, 56}, {200, 70}, "IMPORT", "ui.button.gold")
        .onClick.bind(&share, &MelodyShareController::OnClickImportCode);
    share.importPanel = &in;
    return share;
}

}  // namespace tf::melody_menu
