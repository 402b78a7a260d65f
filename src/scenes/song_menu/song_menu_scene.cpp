// Scene 1, the song menu: the song list with previews and price tags, the music buttons, the
// hit-sound panel, the purchase and warning panels, the tutorials and the quick start.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "art/catalog.h"
#include "online/admob_banner.h"
#include "online/menu_ads_controller.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "progress/warning_panel_controller.h"
#include "results/song_stars.h"
#include "scenes/shared/advert_parts.h"
#include "scenes/shared/scenes.h"
#include "scenes/shared/song_board_panel.h"
#include "scenes/shared/widgets.h"
#include "scenes/song_menu/song_menu_board.h"
#include "scenes/song_menu/song_menu_parts.h"
#include "songmenu/menu_display.h"
#include "songmenu/music_button_table.h"
#include "songmenu/music_menu_controller.h"
#include "songmenu/my_songs_menu.h"
#include "songmenu/select_music_controller.h"
#include "songmenu/song_previews.h"
#include "songmode/play_mode_switch.h"
#include "soundgen/content_sounds.h"

namespace tf {

using namespace songmenu_scene;

namespace {

// "Easy" to "Expert" by the song's speed among all songs.
std::string difficultyOf(float rpm, const std::vector<float>& all) {
    // The count is of songs strictly slower than this one, despite the variable's name, so songs
    // of equal speed get the same label.
    const auto faster = std::count_if(all.begin(), all.end(), [rpm](float r) { return r < rpm; });
    const char* names[] = {"Easy", "Normal", "Hard", "Expert"};
    // Cuts the ranking into quarters: with 8 songs, 1 slower song gives 1 * 4 / 8 = 0, Easy; 2
    // give 1, Normal; 7 give 3, Expert. The max keeps an empty list from dividing by zero, and the
    // min keeps the index in range for a speed above every entry (8 * 4 / 8 = 4).
    return names[std::min<std::size_t>(3, std::size_t(faster) * 4 / std::max<std::size_t>(1, all.size()))];
}

// Turns a table name into a label: "wood-block" becomes "Wood Block". Only first letters are
// changed; the others keep the case they have in the table.
std::string displayName(const std::string& tableName) {
    std::string out = tableName;
    bool start = true;
    for (char& c : out) {
        // The dash has to become a space before the last line of the loop looks at c, because that
        // test is what marks the next letter as the start of a word.
        if (c == '-') c = ' ';
        // The cast matters for bytes above 127: toupper is undefined for a negative char.
        if (start) c = char(std::toupper(static_cast<unsigned char>(c)));
        start = c == ' ';
    }
    return out;
}

// Builds the row of song n, counted from 0 in table order. That one number goes to every handler
// bound here and is also the row's position in clipButtonsImage and musicTexts, so rows must be
// built in order with none skipped.
void songRow(Scene& scene, GameObject* list, MusicMenuController& menu, SelectMusicController& chooser,
             MenuADSController& adverts, song_menu::SongMenuBoard& boards, int n,
             const content::SongEntry& song, const std::string& difficulty) {
    ui::Button& row = widgets::button(scene, list, "Song Row " + std::to_string(n), kTop, {}, {496, 96}, "",
                                      "ui.panel.light");
    GameObject& r = row.gameObject();
    const char* currency = currencyText(song.currency);
    row.onClick.bind(&menu, &MusicMenuController::OnClickSelectGoldDia, std::string(currency));
    row.onClick.bind(&menu, &MusicMenuController::MenuMusicTextControls, n);

    ui::Button& speaker =
        widgets::button(scene, &r, "Speaker", kLeft, {46, 0}, {64, 64}, "", "ui.button.cyan", "speaker.on");
    speaker.onClick.bind(&chooser, &SelectMusicController::OnClickPlayTrailerMusic, n);
    // The icon is kept, not the button's own image, since it is the picture that changes between
    // speaker and pause.
    chooser.clipButtonsImage.push_back(speaker.gameObject().findChild("Icon")->get<ui::Image>());

    const bool twoLines = songTitleLabels(scene, r, song.title);
    // The position is the label's centre: 79 + 204 / 2 = 181 puts its left edge at 79, in line
    // with the title. A two-line title has its second line at height 0, so this line drops from
    // -20 to -28 to clear it.
    ui::Text& sub = widgets::text(scene, &r, "Difficulty", kLeft,
                                  {kTitleLeft + kTitleWidth / 2, twoLines ? -28.f : -20.f}, {kTitleWidth, 26},
                                  difficulty, 19, kCyanText);
    sub.align = ui::Text::Align::Left;

    // The stars of the song's best SONG mode run, beside its difficulty.
    auto& stars = r.add<results::SongStars>();
    stars.song = n;
    for (int i = 0; i < 3; ++i) {
        auto& star =
            widgets::image(scene, &r, "Star " + std::to_string(i + 1), kLeft,
                           {236.0f + 22.0f * float(i), twoLines ? -28.f : -20.f}, {20, 20}, "star.icon");
        star.preserveAspect = true;
        // Lets a press on a star reach the row underneath, so the whole row stays one button.
        star.raycastTarget = false;
        stars.stars[std::size_t(i)] = &star;
    }

    // Under the price tag: shown once the tag is gone.
    auto& play = widgets::image(scene, &r, "Play", kRight, {-80, 0}, {56, 56}, "play.icon");
    play.preserveAspect = true;
    play.raycastTarget = false;
    // Beside it, and under the tag too: the song's board, once the song is the player's.
    ui::Button& board = widgets::button(scene, &r, "Board Button", kRight, {-128, 0}, {36, 36}, "", "",
                                        "trophy", Color{1, 1, 1, 0});
    // The button's own colour has zero alpha, so the trophy is all that is seen; it is sized to
    // fill the whole press area.
    board.gameObject().findChild("Icon")->get<ui::RectTransform>()->sizeDelta = {36, 36};
    board.onClick.bind(&boards, &song_menu::SongMenuBoard::OnClickBoard, n);

    // The tag reaches from 146 to 6 pixels left of the row's right edge, which just covers the
    // board button (146 to 110) and the play icon (108 to 52). Move or widen either of those and
    // it may show beside the tag of a locked song.
    ui::Text& price = priceTag(scene, &r, kRight, {-76, 0}, {140, 62}, song.price, song.currency, 24);
    ui::Button& cover = *price.gameObject().parent()->get<ui::Button>();
    cover.onClick.bind(&menu, &MusicMenuController::OnClickSelectGoldDia, std::string(currency));
    // A locked song's press lands on the cover and goes to MusicController, while a press on the
    // row itself goes to MenuMusicTextControls. Both pass the same n.
    cover.onClick.bind(&menu, &MusicMenuController::MusicController, n);
    menu.musicTexts.push_back(&price);

    // Beside the price, and gone with it: an advert plays the locked song once.
    ui::Button& once = advert_parts::playOnceButton(scene, &cover.gameObject(), kLeft, {-36, 0}, {60, 62});
    // Sits left of the tag, from 212 to 152 pixels off the row's right edge. On a row 496 wide
    // that starts at 284, one pixel past the title's right edge at 283, so a wider title would run
    // into it.
    once.onClick.bind(&adverts, &MenuADSController::InterstatialButtonMusicMenu, n);
}

// Returns the list's content object so that the caller can have the player's own songs added after
// the built-in rows.
GameObject& songListPanel(Scene& scene, GameObject* canvas, MusicMenuController& menu,
                          SelectMusicController& chooser, MenuADSController& adverts,
                          song_menu::SongMenuBoard& boards) {
    GameObject& panel = ui::rectObject(scene, "Song List Panel", canvas, kCentre, {}, {0, 0});
    panel.get<ui::RectTransform>()->stretch();
    menu.startMenuPanel = &panel;

    ui::Text& title =
        widgets::text(scene, &panel, "Title", {0, 1}, {120, -132}, {200, 50}, "Songs", 40, kGoldText, true);
    title.align = ui::Text::Align::Left;
    ui::Button& sounds = widgets::button(scene, &panel, "Sounds Button", {1, 1}, {-112, -132}, {190, 60},
                                         "SOUNDS", "ui.button.cyan", "music.note");
    sounds.onClick.bind(&menu, &MusicMenuController::OnClickADSBeat);

    const auto& songs = content::songs();
    std::vector<float> speeds;
    // All speeds are gathered before the first row is made, because a difficulty is relative to
    // the whole table: adding or retuning one song can change the label of others.
    for (const auto& s : songs) speeds.push_back(s.rpm);
    // CLASSIC or SONG mode, under the title: the choice every song is played with.
    auto& modes = panel.add<songmode::PlayModeSwitch>();
    // 0 is CLASSIC on the left and 1 is SONG on the right. The same number is passed to
    // OnClickChoose and is the button's place in modes.buttons.
    for (int m = 0; m < 2; ++m) {
        ui::Button& b =
            widgets::button(scene, &panel, m ? "Song Mode Button" : "Classic Mode Button", kTop,
                            {m ? 106.f : -106.f, -196}, {200, 50}, m ? "SONG" : "CLASSIC", "ui.button.grey");
        b.onClick.bind(&modes, &songmode::PlayModeSwitch::OnClickChoose, m);
        modes.buttons[std::size_t(m)] = b.gameObject().get<ui::Image>();
    }
    // The bottom inset clears the quick play button, whose top edge is at 58 + 84 / 2 = 100 above
    // the banner space. The top inset clears the mode buttons, which end at 196 + 50 / 2 = 221.
    const float inset[4] = {20, 118 + advert_parts::kBannerSpace, 20, 230};
    GameObject& list = scrollList(scene, &panel, "Song List", inset, 10);
    for (std::size_t n = 0; n < songs.size(); ++n)
        songRow(scene, &list, menu, chooser, adverts, boards, int(n), songs[n],
                difficultyOf(songs[n].rpm, speeds));

    ui::Button& fast =
        widgets::button(scene, &panel, "Fast Start Button", kBottom, {0, 58 + advert_parts::kBannerSpace},
                        {330, 84}, "QUICK PLAY", "ui.button.gold", "play.icon");
    fast.onClick.bind(&menu, &MusicMenuController::OnClickFastGameButton);
    menu.fastButtons = &fast;
    return list;
}

// Builds the tile of music button j. It appends one entry to each of buttonTexts, buttonCurrencies
// and buttonBonuses, so tiles must be built in ascending order for entry j to belong to tile j.
void musicButtonTile(Scene& scene, GameObject* rowObject, MusicMenuController& menu,
                     MenuADSController& adverts, int j, float x, const content::MusicButtonEntry& entry) {
    ui::Button& tile = widgets::button(scene, rowObject, "Music Button " + std::to_string(j), kCentre, {x, 0},
                                       {160, 214}, "", "ui.panel.light");
    GameObject& t = tile.gameObject();
    const char* currency = currencyText(entry.currency);
    tile.onClick.bind(&menu, &MusicMenuController::OnClickSelectGoldDia, std::string(currency));
    tile.onClick.bind(&menu, &MusicMenuController::ButtonTextsControls, j);
    tile.onClick.bind(&menu, &MusicMenuController::ButtonBonusSetValue, entry.bonus);

    // The look it gives the song game: its background with one of its long tiles.
    const std::string theme = std::to_string(entry.theme);
    widgets::image(scene, &t, "Look", kTop, {0, -62}, {136, 100}, "bg.song." + theme).raycastTarget = false;
    widgets::image(scene, &t, "Long Tile", kTop, {-30, -62}, {30, 84}, "tile.long.fill." + theme)
        .raycastTarget = false;
    // Made without a sprite name and given the soft dot afterwards, so the entry's particle colour
    // tints a plain shape.
    auto& spark = widgets::image(scene, &t, "Spark", kTop, {-30, -26}, {30, 30}, "", entry.particleColor);
    spark.sprite = art::softDot();
    spark.raycastTarget = false;

    widgets::text(scene, &t, "Name", kTop, {0, -128}, {148, 30}, entry.name, 22, Color::white(), true);
    const bool gold = entry.currency == content::Currency::Gold;
    // The currency decides first: a diamond button reads "Premium look" whatever its bonus. A gold
    // one with bonus 3 reads "x3 points", and with bonus 1 or less "Classic".
    const std::string bonus = !gold             ? "Premium look"
                              : entry.bonus > 1 ? "x" + std::to_string(entry.bonus) + " points"
                                                : "Classic";
    widgets::text(scene, &t, "Bonus", kTop, {0, -156}, {148, 26}, bonus, 19, gold ? kGoldText : kCyanText);

    ui::Text& price = priceTag(scene, &t, kBottom, {0, 28}, {146, 44}, entry.price, entry.currency, 21);
    GameObject& cover = *price.gameObject().parent();
    cover.get<ui::Button>()->onClick.bind(&menu, &MusicMenuController::OnClickSelectGoldDia,
                                          std::string(currency));
    // Tiles are numbered after the songs: with 20 songs, tile 0 passes 21 and tile 5 passes 26,
    // while the covers made by songRow pass 0 to 19 to MusicController. A change to this offset
    // has to be matched wherever the number is read back.
    cover.get<ui::Button>()->onClick.bind(&menu, &MusicMenuController::ButtonController,
                                          int(content::songs().size()) + 1 + j);
    // A locked look is dimmed under a padlock; both go with the tag.
    const float aboveTag = 214 - 62 - 28;
    // aboveTag is the climb from the tag's centre to the centre of the look: the tile is 214 high,
    // the look sits 62 below its top and the tag 28 above its bottom, which leaves 124. Resizing
    // the tile or moving either part means changing these numbers too.
    widgets::image(scene, &cover, "Shade", kCentre, {0, aboveTag}, {136, 100}, "", Color{0, 0, 0.03f, 0.5f})
        .raycastTarget = false;
    // Padlock and advert button share the 100 pixel look: the padlock fills 5 to 45 above its
    // centre, and the button 0 to 34 below.
    auto& padlock = widgets::image(scene, &cover, "Padlock", kCentre, {0, aboveTag + 25}, {40, 40}, "lock");
    padlock.raycastTarget = false;
    padlock.preserveAspect = true;
    // Under the padlock: an advert starts the song game once with this button.
    ui::Button& once =
        advert_parts::playOnceButton(scene, &cover, kCentre, {0, aboveTag - 17}, {124, 34}, "PLAY ONCE");
    once.onClick.bind(&adverts, &MenuADSController::InterstatialButtonMusicButtonMenu, j);
    // The first button is everyone's from the start; the menu never redraws its tag.
    if (j == 0) {
        price.text = "0";
        // Hiding the cover also hides the shade, padlock and advert button, which are its
        // children. The label still goes into buttonTexts below, so the later entries keep their
        // places.
        cover.setActive(false);
    }
    menu.buttonTexts.push_back(&price);
    menu.buttonCurrencies.push_back(currency);
    menu.buttonBonuses.push_back(entry.bonus);

    GameObject& mark =
        widgets::image(scene, &t, "Chosen", {1, 1}, {-22, -22}, {40, 40}, "check").gameObject();
    mark.setActive(false);
    // The component sits on the tile and holds a pointer to the mark, which starts inactive.
    auto& chosen = t.add<ChosenMusicButtonMark>();
    chosen.menu = &menu;
    chosen.mark = &mark;
    chosen.index = j;
}

void musicButtonPanel(Scene& scene, GameObject* canvas, MusicMenuController& menu,
                      MenuADSController& adverts) {
    GameObject& panel = ui::rectObject(scene, "Music Button Panel", canvas, kCentre, {}, {0, 0});
    panel.get<ui::RectTransform>()->stretch();
    menu.selectButtonPanel = &panel;

    ui::Button& back = widgets::button(scene, &panel, "Back Button", {0, 1}, {48, -134}, {64, 60}, "",
                                       "ui.button.grey", "arrow.left");
    back.onClick.bind(&menu, &MusicMenuController::OnClickBackButton);
    back.onClick.bind(&adverts, &MenuADSController::OnClickRandomAdsButton);
    // A sub-screen rather than a panel: Esc goes back from it to the song list.
    widgets::backButton(panel, back);
    ui::Text& song =
        widgets::text(scene, &panel, "Song", {0, 1}, {300, -118}, {400, 36}, "", 26, Color::white(), true);
    song.align = ui::Text::Align::Left;
    auto& songLabel = panel.add<ChosenSongLabel>();
    songLabel.label = &song;
    // Titles are stored in table order, the same numbering the song rows pass to the menu.
    for (const auto& s : content::songs()) songLabel.titles.push_back(s.title);
    ui::Text& title = widgets::text(scene, &panel, "Title", {0, 1}, {300, -150}, {400, 30},
                                    "Pick a music button", 22, kGoldText);
    title.align = ui::Text::Align::Left;

    const auto& entries = content::musicButtons();
    // One button more than there are songs: 20 songs want 21 entries. Surplus entries get no tile,
    // and a short table gives fewer tiles; either way the mismatch is only logged and the scene is
    // still built.
    const std::size_t count = std::min(entries.size(), content::songs().size() + 1);
    if (count != content::songs().size() + 1)
        Log::error("music_buttons.tsv needs one row more than songs.tsv has songs");
    const float inset[4] = {12, 120 + advert_parts::kBannerSpace, 12, 180};
    GameObject& grid = scrollList(scene, &panel, "Music Button Grid", inset, 10);
    // Tiles go in rows of three, so 8 tiles make rows of 3, 3 and 2. A short last row fills from
    // the left, at x = -170 and 0.
    for (std::size_t j = 0; j < count; j += 3) {
        // The row is three steps of 170 wide; tiles of 160 leave gaps of 10, the same as the
        // list's spacing between rows.
        GameObject& row = ui::rectObject(scene, "Row", &grid, kTop, {}, {510, 214});
        for (std::size_t k = 0; k < 3 && j + k < count; ++k)
            musicButtonTile(scene, &row, menu, adverts, int(j + k), -170.f + 170.f * float(k),
                            entries[j + k]);
    }

    ui::Button& start =
        widgets::button(scene, &panel, "Start Button", kBottom, {0, 58 + advert_parts::kBannerSpace},
                        {330, 84}, "START", "ui.button.gold", "play.icon");
    start.onClick.bind(&menu, &MusicMenuController::OnClickStartButton);
    auto& state = start.gameObject().add<StartButtonState>();
    state.menu = &menu;
    state.button = &start;
    // Starts hidden, so the song list is the first screen the player sees.
    panel.setActive(false);
}

}  // namespace

// Controllers are created before the panels, which bind their buttons to them and fill in their
// fields. The song list and the music button panel must both exist before mySongsPart. The loading
// screen is made last and then handed to each controller that needs it. Canvas orders rise from 0
// through 10, 20 and 30 to 40, so panels lie over the menu, then tutorials, warnings and the
// loading screen.
void buildSongMenuScene(Scene& scene) {
    GameObject& canvas = widgets::overlayCanvas(scene, "Menu Canvas", 0);
    widgets::fill(scene, &canvas, "Background", "ui.bg.menu", Color::white()).raycastTarget = false;

    GameObject& controllers = scene.create("Song Menu");
    auto& menu = controllers.add<MusicMenuController>();
    auto& chooser = controllers.add<SelectMusicController>();
    chooser.mainSource = &controllers.add<AudioSource>();
    chooser.mainSource->setBus(AudioBus::Music);
    // The preview buttons say what a press does: a speaker to listen, a pause while it plays. A
    // crossed speaker would read as "sound off".
    chooser.soundOn = art::sprite("pause.icon");
    chooser.soundOff = art::sprite("speaker.on");
    // Only sizes the list, one slot per song; the clips themselves are left to previewSource, set
    // on the next line.
    chooser.trailerClipSounds.resize(content::songs().size());
    chooser.previewSource = songmenu::songPreview;
    // Filled in table order, so that a song's speed, preview slot and speaker icon all share its
    // number.
    for (const auto& song : content::songs()) chooser.rpmValue.push_back(song.rpm);
    menu._selectMusicController = &chooser;

    // Adverts: the banner along the bottom, the one-time plays of locked items, and now and then
    // a random advert when the player leaves the music buttons for the song list.
    controllers.add<AdmobBanner>().adsController = advert_parts::unitIdentifiers();
    auto& adverts = controllers.add<MenuADSController>();
    adverts.adsController = advert_parts::unitIdentifiers();
    adverts.adsPosibilityCount = advert_parts::kRandomAdvertChance;

    // Top bar: home and the balances, over both lists.
    ui::Button& home = widgets::button(scene, &canvas, "Home Button", {0, 1}, {48, -46}, {64, 58}, "",
                                       "ui.button.cyan", "home.icon");
    home.onClick.bind(&menu, &MusicMenuController::OnClickHomeButton);
    widgets::backKey(scene, &home);
    // highTextInfo is the gold balance and diaTextInfo the diamonds.
    menu.highTextInfo = &widgets::balanceLabel(scene, &canvas, "Gold", {0, 1}, {182, -46}, "coin");
    menu.diaTextInfo = &widgets::balanceLabel(scene, &canvas, "Diamonds", {0, 1}, {372, -46}, "diamond");

    auto& boards = controllers.add<song_menu::SongMenuBoard>();
    GameObject& songList = songListPanel(scene, &canvas, menu, chooser, adverts, boards);
    musicButtonPanel(scene, &canvas, menu, adverts);

    GameObject& panels = widgets::overlayCanvas(scene, "Panel Canvas", 10);
    std::vector<HitSoundChoice> sounds;
    // Name and clip are fetched with the same index, so a choice's place in the panel is its
    // number in the hit-sound table.
    for (std::size_t i = 0; i < content::hitSounds().size(); ++i)
        sounds.push_back({displayName(content::hitSounds()[i].name), content::hitSound(int(i))});
    menu.selectBeatSoundPanel = &hitSoundPanel(scene, &panels, menu, sounds);
    std::vector<std::string> titles, names;
    for (const auto& s : content::songs()) titles.push_back(s.title);
    for (const auto& b : content::musicButtons()) names.push_back(b.name);
    purchasePanels(scene, &panels, menu, titles, names);
    // Dereferences startMenuPanel, which songListPanel has set by now. The result is kept because
    // its loader can only be filled in once the loading screen exists.
    MySongsMenu& mine = mySongsPart(scene, *menu.startMenuPanel, songList, panels, menu, chooser);
    // The board's song is the row's, set as its button is pressed.
    boards.board = &widgets::songBoardPanel(scene, &panels, 0, "song");

    GameObject& tutorials = widgets::overlayCanvas(scene, "Tutorial Canvas", 20);
    tutorialOverlays(scene, &tutorials, menu);

    GameObject& warnings = widgets::overlayCanvas(scene, "Warning Canvas", 30);
    menu.warningControlsPanel = &widgets::warningPanel(scene, &warnings).gameObject();
    // The menu and the adverts share one warning panel.
    adverts.warningPanel = menu.warningControlsPanel;

    menu._loadingController = &widgets::loadingScreen(scene, 40);
    adverts._loadingController = menu._loadingController;
    mine.loader = menu._loadingController;
}

}  // namespace tf
