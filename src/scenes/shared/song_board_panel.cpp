/*
 * Builds the hidden song board panel and connects a SongBoard component to the objects it works
 * on. A plain modal panel comes first; the SongBoard is added to it and then given its click
 * sound, subtitle, row parent, row and gap templates, and notice. No score is written here: the
 * list starts empty, and the notice texts stay blank until something fills them.
 */
#include "scenes/shared/song_board_panel.h"

#include "art/catalog.h"
#include "content/tables.h"
#include "online/song_board.h"
#include "scenes/shared/widgets.h"
#include "soundgen/content_sounds.h"

namespace tf::widgets {

namespace {

const Vec2 kTop{0.5f, 1}, kCentre{0.5f, 0.5f}, kBottom{0.5f, 0}, kLeft{0, 0.5f}, kRight{1, 0.5f};
const Color kBody = Color::hex(0xDCE6FF);
const Color kGoldText = Color::hex(0xFFE08A);
const Color kHeader = Color::hex(0x9AA8C8);

GameObject& rowTemplate(Scene& scene) {
    GameObject& row = scene.createTemplate("Song Board Row");
    row.add<ui::RectTransform>().place(kTop, {}, {452, 40});
    auto& bg = row.add<ui::Image>();
    bg.sprite = art::sprite("ui.panel.light");
    bg.type = ui::Image::Type::Sliced;
    bg.raycastTarget = false;
    // Hierarchy order is what the board fills: rank, name, score.
    text(scene, &row, "Rank", kLeft, {36, 0}, {56, 32}, "", 21, kGoldText, true);
    auto& name = text(scene, &row, "Name", kLeft, {200, 0}, {250, 32}, "", 21, Color::white(), true);
    name.align = ui::Text::Align::Left;
    auto& score = text(scene, &row, "Score", kRight, {-86, 0}, {140, 32}, "", 21, Color::white(), true);
    score.align = ui::Text::Align::Right;
    return row;
}

// Between the top rows and the player's own place further down.
GameObject& gapTemplate(Scene& scene) {
    GameObject& gap = scene.createTemplate("Song Board Gap");
    gap.add<ui::RectTransform>().place(kTop, {}, {452, 22});
    text(scene, &gap, "Dots", kCentre, {}, {200, 22}, "\xC2\xB7  \xC2\xB7  \xC2\xB7", 20, kHeader, true);
    return gap;
}

}  // namespace

// Valid numbers run from 0 to one below the song count: with 10 songs, 9 has a board, while 10 and
// -1 do not. songBoardPanel does not ask this itself.
bool hasSongBoard(int song) { return song >= 0 && song < int(content::songs().size()); }

SongBoard& songBoardPanel(Scene& scene, GameObject* canvas, int song, std::string mode) {
    GameObject& panel = modalPanel(scene, canvas, "Song Board Panel", {500, 860}, "SONG BOARD");
    GameObject& box = panelBox(panel);
    auto& board = panel.add<SongBoard>();
    board.boardPanel = &panel;
    // Both are set before the subtitle is made below, which reads them from the board; `mode` has
    // been moved from by then.
    board.song = song;
    board.mode = std::move(mode);
    // Beside the panel, not on it: a click that closes the panel is still heard.
    auto& click = scene.create("Song Board Click", canvas).add<AudioSource>();
    click.clip = content::uiSound("OnClick");
    click.setVolume(0.25f);
    board.clickAudioSource = &click;

    image(scene, &box, "Trophy", kTop, {-180, -44}, {52, 52}, "trophy").preserveAspect = true;
    image(scene, &box, "Trophy 2", kTop, {180, -44}, {52, 52}, "trophy").preserveAspect = true;
    board.subtitleText = &text(scene, &box, "Song Board Song", kTop, {0, -90}, {440, 30},
                               SongBoard::subtitleFor(board.song, board.mode), 22, kBody, true);
    auto header = [&](const char* name, Vec2 anchor, Vec2 pos, float w, const char* label,
                      ui::Text::Align a) {
        text(scene, &box, name, anchor, pos, {w, 28}, label, 19, kHeader, true).align = a;
    };
    // Rows are 452 wide in a box of 500, so they begin 24 in. A rank centred at 36 in its row is
    // at 24 + 36 = 60 here, and a score at 24 + 86 = 110 from the right. Move a column in both
    // places.
    header("Rank Header", {0, 1}, {60, -128}, 60, "#", ui::Text::Align::Center);
    header("Name Header", {0, 1}, {220, -128}, 250, "PLAYER", ui::Text::Align::Left);
    header("Score Header", {1, 1}, {-110, -128}, 140, "SCORE", ui::Text::Align::Right);

    GameObject& rows = ui::rectObject(scene, "Rows", &box, kTop, {0, -146}, {460, 0});
    // With the pivot on its top edge, the list starts 146 below the box's top and grows downwards.
    rows.get<ui::RectTransform>()->pivot = {0.5f, 1};
    auto& layout = rows.add<ui::VerticalLayout>();
    // Rows of 40 with 4 between them: thirteen and one gap take 602 of the 618 units above the
    // CLOSE button, padding included.
    layout.spacing = 4;
    layout.padding = 4;
    board.rowsParent = &rows;
    board.rowPrefab = &rowTemplate(scene);
    board.gapPrefab = &gapTemplate(scene);

    GameObject& notice = ui::rectObject(scene, "Song Board Notice", &box, kTop, {0, -330}, {440, 200});
    board.notice = &notice;
    board.noticeTitle =
        &text(scene, &notice, "Notice Title", kTop, {0, -24}, {420, 44}, "", 30, Color::hex(0xFF9C8A), true);
    board.noticeText = &text(scene, &notice, "Notice Text", kTop, {0, -106}, {400, 110}, "", 24, kBody);
    board.noticeText->wrap = true;

    auto& close =
        button(scene, &box, "Song Board Close", kBottom, {0, 58}, {240, 76}, "CLOSE", "ui.button.gold");
    close.onClick.bind(&board, &SongBoard::OnClickClose);
    // Esc presses the CLOSE button, so both ways out go through OnClickClose.
    backButton(panel, close);
    return board;
}

}  // namespace tf::widgets
