// The melody game's display: balances and run score at the top with the pause and melody
// buttons, the speed slider in the bottom bar, and a notice when there is no melody to play.
// Only the buttons and the slider take touches; the rest lets them through to the tiles.
#include <string>

#include "melody/notes_menu_spawn_controls.h"
#include "platform/ui/camera.h"
#include "platform/ui/ui.h"
#include "scenes/melody_game/melody_game_parts.h"
#include "scenes/shared/widgets.h"
#include "songgame/hud_effects.h"

namespace tf::melody_game {

namespace {

// Builds the display in one pass: buildHud makes the canvas, passes the same Hud through the bar
// builders, and returns it filled with pointers for the scene builder to bind. The builders only
// place widgets and bind no clicks; the scene builder does that once the panels and controllers
// exist. The stored melody is looked at once, during the build, to decide whether the notice is
// needed. Touch handling is settled last, over the finished canvas.
constexpr Vec2 kTopLeft{0, 1}, kTop{0.5f, 1}, kTopRight{1, 1}, kBottom{0.5f, 0}, kCentre{0.5f, 0.5f};
// Both rows are offsets from the top edge, negative going down. The top bar is 152 high, so the
// 70-high score centred on row 2 (77 to 147 down) still fits inside it.
constexpr float kRow1 = -44;
constexpr float kRow2 = -112;
constexpr int kHudOrder = 10;
const Color kSoftText = Color::hex(0xDCEBFF);

// Fills gold, diamonds, score and birds, which Hud inherits from HudCore, along with its own pause
// and melody buttons.
void buildTopBar(Scene& scene, Hud& hud, bool scored) {
    widgets::image(scene, hud.canvas, "Top Bar", kTop, {0, -76}, {float(kDesignWidth), 152}, "",
                   Color{0.01f, 0.02f, 0.08f, 0.55f})
        .gameObject()
        .get<ui::RectTransform>()
        ->spanWidth();
    hud.gold = &widgets::balanceLabel(scene, hud.canvas, "Gold", kTopLeft, {98, kRow1}, "coin");
    hud.diamonds = &widgets::balanceLabel(scene, hud.canvas, "Diamonds", kTopLeft, {290, kRow1}, "diamond");
    hud.melody = &widgets::button(scene, hud.canvas, "Melody Button", kTopRight, {-118, kRow1}, {64, 64}, "",
                                  "ui.button.cyan", "music.note");
    hud.pause = &widgets::button(scene, hud.canvas, "Pause Button", kTopRight, {-44, kRow1}, {64, 64}, "",
                                 "ui.button.cyan", "pause.icon");
    if (scored) {
        hud.score = &widgets::text(scene, hud.canvas, "Score", kTop, {0, kRow2}, {300, 70}, "0", 58,
                                   Color::white(), true);
        hud.score->shadow = Color{0, 0, 0.1f, 0.6f};
    } else {
        widgets::text(scene, hud.canvas, "Free Play", kTop, {0, kRow2}, {300, 50}, "FREE PLAY", 34,
                      Color::hex(0xBFE9FF), true);
    }
    // The birds sit at x -150, -100 and -50 from the right edge, 4 apart at 46 wide. Object names
    // count from 1 but sprites and hud.birds from 0, so "Bird 1" shows "bird.0".
    for (int i = 0; i < 3; ++i) {
        auto& bird = widgets::image(scene, hud.canvas, "Bird " + std::to_string(i + 1), kTopRight,
                                    {-150 + float(i) * 50, kRow2}, {46, 46}, "bird." + std::to_string(i));
        bird.preserveAspect = true;
        bird.gameObject().add<PopOnEnable>();
        // Hidden until something activates it through hud.birds; being enabled is what PopOnEnable
        // waits for.
        bird.gameObject().setActive(false);
        hud.birds[std::size_t(i)] = &bird.gameObject();
    }
}

void buildSpeedBar(Scene& scene, Hud& hud) {
    widgets::image(scene, hud.canvas, "Bottom Bar", kBottom, {0, kBottomBarHeight / 2},
                   {float(kDesignWidth), kBottomBarHeight}, "", Color{0.01f, 0.02f, 0.08f, 0.7f})
        .gameObject()
        .get<ui::RectTransform>()
        ->spanWidth();
    widgets::text(scene, hud.canvas, "Speed Caption", {0, 0}, {62, 56}, {100, 34}, "SPEED", 24, kSoftText,
                  true);
    GameObject& sliderObject =
        ui::rectObject(scene, "Speed Slider", hud.canvas, {0, 0}, {272, 56}, {300, 52});
    sliderObject.add<ui::Image>().color = Color{1, 1, 1, 0};  // the touch area around the thin track
    auto& track = widgets::image(scene, &sliderObject, "Track", kCentre, {}, {300, 18}, "ui.slider.track");
    // A child of the track, so it is laid out against the 300 by 18 track and not the taller touch
    // area. It starts with no size and is handed to the slider as fillRect.
    auto& fill = widgets::image(scene, &track.gameObject(), "Fill", kCentre, {}, {0, 0}, "ui.slider.fill");
    auto& handle = widgets::image(scene, &sliderObject, "Handle", kCentre, {}, {46, 46}, "ui.slider.handle");
    auto& slider = sliderObject.add<ui::Slider>();
    // The range has to be in place before the scene builder sets the starting value, which is 2
    // when MoveControl::speed is 0. That step also rewrites the "2" shown beside the slider.
    slider.minValue = 1;
    slider.maxValue = 8;
    slider.fillRect = fill.gameObject().get<ui::RectTransform>();
    slider.handleRect = handle.gameObject().get<ui::RectTransform>();
    hud.speed = &slider;
    hud.speedValue = &widgets::text(scene, hud.canvas, "Speed Value", {1, 0}, {-52, 56}, {80, 56}, "2", 44,
                                    Color::hex(0xFFE08A), true);
}

void buildEmptyMelodyNotice(Scene& scene, Hud& hud) {
    GameObject& notice =
        widgets::image(scene, hud.canvas, "No Melody", kCentre, {0, 40}, {460, 300}, "ui.panel").gameObject();
    widgets::text(scene, &notice, "Title", kTop, {0, -56}, {420, 50}, "NO NOTES TO PLAY", 34,
                  Color::hex(0xFFE08A), true);
    widgets::text(scene, &notice, "Line", kTop, {0, -112}, {420, 34},
                  "Write a melody in the melody maker first", 22, kSoftText);
    hud.emptyMelodyBack = &widgets::button(scene, &notice, "Melody Maker", kBottom, {0, 66}, {320, 80},
                                           "MELODY MAKER", "ui.button.cyan", "music.note");
}

}  // namespace

Hud buildHud(Scene& scene, bool scored) {
    Hud hud;
    hud.canvas = &widgets::overlayCanvas(scene, "HUD", kHudOrder);
    buildTopBar(scene, hud, scored);
    buildSpeedBar(scene, hud);
    // Decided once per build. With a melody present emptyMelodyBack stays nullptr, which the scene
    // builder tests before binding it.
    if (NotesMenuSpawnControls::createUserNota.empty()) buildEmptyMelodyNotice(scene, hud);
    // Runs after the builders, so everything they put on the canvas already exists.
    widgets::letTouchesThrough(*hud.canvas);

    // Diamond pop-ups rise from just under the diamond balance.
    GameObject& marker = scene.create("Bonus Diamond Marker");
    auto& under = marker.add<ui::ScreenPointAnchor>();
    // This offset counts downwards, unlike the canvas offsets, hence the minus sign: 44 + 64 = 108
    // below the top.
    under.offset = {282, -kRow1 + 64};
    hud.diamondMarker = &marker.transform;
    return hud;
}

}  // namespace tf::melody_game
