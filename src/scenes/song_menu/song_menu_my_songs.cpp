// The song menu's part for the player's own songs: their rows after the built-in songs, the
// import button and panel, the removal question and the notice after an import.
#include <algorithm>
#include <string>

#include "platform/core/services.h"
#include "progress/wrapped_text.h"
#include "scenes/shared/my_music_widgets.h"
#include "scenes/shared/widgets.h"
#include "scenes/song_menu/song_menu_parts.h"
#include "songmenu/menu_display.h"
#include "songmenu/music_menu_controller.h"
#include "songmenu/my_song_sounds.h"
#include "songmenu/my_songs.h"
#include "songmenu/my_songs_menu.h"
#include "songmenu/select_music_controller.h"
#include "songmode/song_chart.h"

namespace tf::songmenu_scene {

namespace {

// The base for text at size 22 in a width of 420. Larger type gets fewer characters and smaller
// type more: the removal question at 24 wraps at 30, the import message at 20 and a width of 440
// wraps at 38.
constexpr int kCharsPerLine = 34;
constexpr int kLongestPath = 4096;  // characters: PATH_MAX

// Adds one row to the list and registers it with both controllers. Two indices are in use:
// song.song counts along with the built-in songs and indexes the chooser's lists, while
// song.number counts only the player's own songs and indexes the lists in MySongsMenu. The lists
// must already be long enough, as nothing here checks or grows them.
void mySongRow(Scene& scene, GameObject& list, MySongsMenu& mine, SelectMusicController& chooser,
               const songmenu::MySong& song) {
    ui::Button& row = widgets::button(scene, &list, "My Song Row " + std::to_string(song.number), kTop, {},
                                      {496, 96}, "", "ui.panel.light");
    GameObject& r = row.gameObject();
    row.onClick.bind(&mine, &MySongsMenu::OnClickMySong, song.song);

    // Laid out as a built-in song's row, with the mark where the difficulty would be.
    ui::Button& speaker =
        widgets::button(scene, &r, "Speaker", kLeft, {46, 0}, {64, 64}, "", "ui.button.cyan", "speaker.on");
    speaker.onClick.bind(&chooser, &SelectMusicController::OnClickPlayTrailerMusic, song.song);
    // Puts the real speaker icon in place of the filler at this index. It relies on the button
    // naming its icon child "Icon"; without that child the get would go through a null pointer.
    chooser.clipButtonsImage[std::size_t(song.song)] =
        speaker.gameObject().findChild("Icon")->get<ui::Image>();

    const bool twoLines = songTitleLabels(scene, r, song.title);
    ui::Image& badge =
        widgets::image(scene, &r, "My Song Mark", kLeft, {kTitleLeft + 52, twoLines ? -28.f : -20.f},
                       {104, 28}, "ui.button.gold");
    // The badge lies on top of the row's own button, so it lets touches through; the play icon
    // below does the same.
    badge.raycastTarget = false;
    widgets::text(scene, &badge.gameObject(), "Text", kCentre, {}, {100, 26}, "My song", 17, Color::white(),
                  true);

    auto& play = widgets::image(scene, &r, "Play", kRight, {-128, 0}, {56, 56}, "play.icon");
    play.preserveAspect = true;
    play.raycastTarget = false;
    ui::Button& remove =
        widgets::button(scene, &r, "Remove", kRight, {-48, 0}, {64, 64}, "", "ui.button.grey", "trash");
    // Bound to the song's number, not to its index among all songs as the row and the speaker are.
    remove.onClick.bind(&mine, &MySongsMenu::OnClickRemove, song.number);

    mine.rows[std::size_t(song.number)] = &r;
    mine.titles[std::size_t(song.number)] = song.title;
}

// A button at the foot of a panel. At 200 wide, a pair at x = -110 and 110 leaves 20 between them.
ui::Button& panelButton(Scene& scene, GameObject& box, std::string name, float x, std::string label,
                        std::string_view sprite) {
    return widgets::button(scene, &box, std::move(name), kBottom, {x, 56}, {200, 70}, std::move(label),
                           sprite);
}

}  // namespace

// Adds MySongsMenu to the menu's object, then builds the rows and the three panels it drives. The
// order matters: the lists are sized first, because the rows write into them by index. The caller
// should have set menu.selectButtonPanel beforehand, or the chosen-song label gets no titles for
// these songs.
MySongsMenu& mySongsPart(Scene& scene, GameObject& songListPanel, GameObject& list, GameObject& panelsCanvas,
                         MusicMenuController& menu, SelectMusicController& chooser) {
    auto& mine = menu.gameObject().add<MySongsMenu>();
    mine.menu = &menu;
    mine.chooser = &chooser;

    const auto songs = songmenu::mySongs(prefs());
    // One more than the highest number, which relies on the songs coming in rising order of
    // number. For songs numbered 0, 2 and 5 it is 6, with slots 1, 3 and 4 left empty; with no
    // songs it is 0. Added to the built-in count, it gives the length the chooser's lists need.
    const int last = songs.empty() ? 0 : songs.back().number + 1;
    const std::size_t total = std::size_t(songmenu::builtInSongCount() + last);
    mine.rows.assign(std::size_t(last), nullptr);
    mine.titles.assign(std::size_t(last), "");
    // The chooser's lists go by song index: removed songs leave gaps, filled with an icon nobody sees.
    chooser.trailerClipSounds.resize(std::max(chooser.trailerClipSounds.size(), total));
    // Taking the larger of the two sizes means the list is never cut short. New slots hold 0 until
    // the loop below writes the speed of each song that exists.
    chooser.rpmValue.resize(std::max(chooser.rpmValue.size(), total), 0.f);
    GameObject& unseen = ui::rectObject(scene, "Removed Song Icons", &songListPanel, kCentre, {}, {0, 0});
    unseen.setActive(false);
    // Every index gets a real image, so code that walks the icons meets no null pointer. They all
    // hang under an inactive parent, and mySongRow then replaces those that belong to an existing
    // song.
    while (chooser.clipButtonsImage.size() < total)
        chooser.clipButtonsImage.push_back(&widgets::image(scene, &unseen, "Icon", kCentre, {}, {1, 1}, ""));
    chooser.previewSource = songmenu::anySongPreview;
    for (const auto& song : songs) {
        chooser.rpmValue[std::size_t(song.song)] = song.rpm;
        mySongRow(scene, list, mine, chooser, song);
    }
    // Both the panel and its label may be absent, in which case the titles are skipped. As above,
    // the list only grows, and the gaps keep empty titles.
    if (auto* label = menu.selectButtonPanel ? menu.selectButtonPanel->get<ChosenSongLabel>() : nullptr) {
        label->titles.resize(std::max(label->titles.size(), total));
        for (const auto& song : songs) label->titles[std::size_t(song.song)] = song.title;
    }

    ui::Button& open = widgets::button(scene, &songListPanel, "Import Button", {1, 1}, {-294, -132},
                                       {150, 60}, "IMPORT", "ui.button.gold");
    open.onClick.bind(&mine, &MySongsMenu::OnClickOpenImport);

    // The import panel.
    GameObject& panel =
        widgets::modalPanel(scene, &panelsCanvas, "Import Panel", {500, 500}, "ADD YOUR SONG");
    GameObject& box = widgets::panelBox(panel);
    widgets::text(scene, &box, "Hint", kTop, {0, -100}, {450, 30}, "Any MIDI file (.mid) becomes a song.", 22,
                  kSoftWhite);
    widgets::text(scene, &box, "Hint 2", kTop, {0, -134}, {450, 30}, "Type its path, or drop the file", 22,
                  kSoftWhite);
    widgets::text(scene, &box, "Hint 3", kTop, {0, -164}, {450, 30}, "on the game window.", 22, kSoftWhite);
    mine.pathField = &my_music::inputBox(scene, &box, "Path", kTop, {0, -230}, {440, 64}, "/path/to/song.mid",
                                         20, kLongestPath);
    mine.importMessage = &my_music::wrappedText(scene, &box, "Message", -284, 440, 4, 20,
                                                Color::hex(0xFFB4A8), kCharsPerLine + 4);
    // The progress display takes up the same part of the panel as the message above, and starts
    // hidden.
    GameObject& progress = ui::rectObject(scene, "Progress", &box, kTop, {0, -310}, {440, 70});
    mine.progressLabel =
        &widgets::text(scene, &progress, "Label", kTop, {0, -15}, {440, 30}, "", 20, kSoftWhite);
    auto& frame = widgets::image(scene, &progress, "Bar", kBottom, {0, 12}, {420, 28}, "star.bar.frame");
    GameObject& fillArea = ui::rectObject(scene, "Fill Area", &frame.gameObject(), kCentre, {}, {0, 0});
    // Keeps the fill 4 units inside the frame on each side, so the frame's border stays visible.
    fillArea.get<ui::RectTransform>()->stretch(4);
    auto& fill = widgets::fill(scene, &fillArea, "Fill", "star.bar.fill", Color::white());
    // A filled image shows the share given by fillAmount, growing horizontally; 0 is an empty bar.
    fill.type = ui::Image::Type::Filled;
    fill.fillMethod = ui::Image::FillMethod::Horizontal;
    fill.fillAmount = 0;
    mine.progressFill = &fill;
    mine.importProgress = &progress;
    progress.setActive(false);

    ui::Button& closeImport = panelButton(scene, box, "Close", -110, "CLOSE", "ui.button.grey");
    closeImport.onClick.bind(&mine, &MySongsMenu::OnClickCloseImport);
    widgets::backButton(panel, closeImport);
    ui::Button& import = panelButton(scene, box, "Import", 110, "IMPORT", "ui.button.gold");
    import.onClick.bind(&mine, &MySongsMenu::OnClickImport);
    mine.importButton = &import.gameObject();
    // CANCEL stands exactly where IMPORT does, so just one of them should be active at a time. It
    // starts hidden, and both objects are handed to MySongsMenu to switch between.
    ui::Button& cancel = panelButton(scene, box, "Cancel", 110, "CANCEL", "ui.button.cyan");
    cancel.onClick.bind(&mine, &MySongsMenu::OnClickCancelImport);
    mine.cancelButton = &cancel.gameObject();
    cancel.gameObject().setActive(false);
    mine.importPanel = &panel;
    // Any difficulty's chart would show a file that makes none; the hardest keeps the most notes.
    mine.chart = [](const std::string& bytes) {
        // The chart itself is dropped and the lambda returns nothing, so a failure can reach the
        // caller only as an exception.
        songmode::chartOfMidiBytes(bytes, songmode::Difficulty::Hard);
    };

    // Removing a song asks first.
    GameObject& remove = widgets::modalPanel(scene, &panelsCanvas, "Remove Panel", {480, 360}, "REMOVE SONG");
    GameObject& removeBox = widgets::panelBox(remove);
    // Starts without the song's name, since one panel serves every row; MySongsMenu holds the
    // label and the titles to fill it from.
    mine.removeQuestion = &my_music::wrappedText(scene, &removeBox, "Question", -110, 420, 3, 24,
                                                 Color::white(), kCharsPerLine - 4);
    ui::Button& keep = panelButton(scene, removeBox, "Keep", -110, "KEEP", "ui.button.grey");
    keep.onClick.bind(&mine, &MySongsMenu::OnClickCancelRemove);
    // Back is tied to KEEP, so leaving the panel that way does not confirm the removal.
    widgets::backButton(remove, keep);
    panelButton(scene, removeBox, "Remove", 110, "REMOVE", "ui.button.gold")
        .onClick.bind(&mine, &MySongsMenu::OnClickConfirmRemove);
    mine.removePanel = &remove;

    // A panel of its own on the same canvas, because its text must still be readable once the
    // import panel is closed.
    GameObject& notice = widgets::modalPanel(scene, &panelsCanvas, "Import Notice", {480, 340}, "YOUR SONGS");
    GameObject& noticeBox = widgets::panelBox(notice);
    mine.noticeText =
        &my_music::wrappedText(scene, &noticeBox, "Text", -104, 420, 4, 22, Color::white(), kCharsPerLine);
    ui::Button& ok =
        widgets::button(scene, &noticeBox, "OK", kBottom, {0, 56}, {220, 70}, "OK", "ui.button.cyan");
    ok.onClick.bind(&mine, &MySongsMenu::OnClickCloseNotice);
    widgets::backButton(notice, ok);
    mine.noticePanel = &notice;
    return mine;
}

}  // namespace tf::songmenu_scene
