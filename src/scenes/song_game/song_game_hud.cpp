// The song game's display: lives, star bar, pause, run score, balances, birds and the cool badge.
// Only the pause button takes touches; everything else lets them through to the tiles.
#include <string>

#include "platform/ui/camera.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui.h"
#include "scenes/shared/widgets.h"
#include "scenes/song_game/song_game_parts.h"
#include "songgame/hud_effects.h"

namespace tf::song_game {

namespace {

// Builds the display on one overlay canvas and hands back a Hud of pointers to the parts that
// change during a run. buildHud makes the canvas first, because the builders parent their widgets
// to hud.canvas, and each builder then fills in its own fields. The scene builder passes these on:
// the score manager gets the lives, star fill, score and cool badge, and the game-over panel
// copies the score label. The diamond marker is the one piece that stands outside the canvas.
constexpr Vec2 kTopLeft{0, 1};
constexpr Vec2 kTop{0.5f, 1};
constexpr Vec2 kTopRight{1, 1};
// Rows are heights relative to the top anchors, so more negative means lower on the screen.
constexpr float kRow1 = -44;
constexpr float kRow2 = -112;
constexpr float kRow3 = -174;
// Sits between the count-in at 5 and the pop-ups at 15, with the panels above both at 20.
constexpr int kHudOrder = 10;

void buildLives(Scene& scene, Hud& hud) {
    GameObject& lives = ui::rectObject(scene, "Lives", hud.canvas, kTopLeft, {72, kRow1}, {120, 60});
    auto& heart = widgets::image(scene, &lives, "Heart", {0, 0.5f}, {28, 0}, {52, 52}, "heart");
    heart.preserveAspect = true;
    hud.lives = &widgets::text(scene, &lives, "Lives Text", {0, 0.5f}, {84, 0}, {60, 56}, "3", 38,
                               Color::white(), true);
    // The animator has to exist before the pulse is added, since the pulse and the Hud share this
    // one pointer.
    hud.livesAnimator = &lives.add<Animator>();
    auto& pulse = lives.add<HealthPulse>();
    pulse.animator = hud.livesAnimator;
    pulse.heart = &heart;
}

void buildStarBar(Scene& scene, Hud& hud) {
    auto& frame =
        widgets::image(scene, hud.canvas, "Star Bar", kTop, {-8, kRow1}, {250, 30}, "star.bar.frame");
    GameObject& fillArea = ui::rectObject(scene, "Fill Area", &frame.gameObject(), {0.5f, 0.5f}, {}, {0, 0});
    fillArea.get<ui::RectTransform>()->stretch(5);
    auto& fill = widgets::fill(scene, &fillArea, "Star Fill", "star.bar.fill", Color::white());
    fill.type = ui::Image::Type::Filled;
    fill.fillMethod = ui::Image::FillMethod::Horizontal;
    // The bar starts empty; the score manager receives this image as its star slider.
    fill.fillAmount = 0;
    hud.starFill = &fill;
    widgets::image(scene, &frame.gameObject(), "Star", {1, 0.5f}, {6, 2}, {50, 50}, "star.icon")
        .preserveAspect = true;
}

void buildScoreAndBalances(Scene& scene, Hud& hud) {
    // The score manager reads the run score back from this label: it holds the number only.
    hud.score = &widgets::text(scene, hud.canvas, "Score", kTop, {0, kRow2}, {320, 84}, "0", 68,
                               Color::white(), true);
    hud.score->shadow = Color{0, 0, 0.1f, 0.6f};
    hud.gold = &widgets::balanceLabel(scene, hud.canvas, "Gold", kTopLeft, {98, kRow3}, "coin");
    hud.diamonds = &widgets::balanceLabel(scene, hud.canvas, "Diamonds", kTopRight, {-98, kRow3}, "diamond");
}

void buildBirds(Scene& scene, Hud& hud) {
    for (int i = 0; i < 3; ++i) {
        // Names count from 1 but pictures from 0, and the middle bird is centred: i = 0, 1, 2
        // gives x = -54, 0, 54.
        auto& bird = widgets::image(scene, hud.canvas, "Bird " + std::to_string(i + 1), kTop,
                                    {float(i - 1) * 54, kRow3 + 2}, {50, 50}, "bird." + std::to_string(i));
        bird.preserveAspect = true;
        GameObject& o = bird.gameObject();
        o.add<PopOnEnable>();
        // Starts hidden, so that PopOnEnable has a switch-on to react to when the bird is shown.
        o.setActive(false);
        hud.birds[std::size_t(i)] = &o;
    }
}

void buildPause(Scene& scene, Hud& hud) {
    hud.pause = &widgets::button(scene, hud.canvas, "Pause Button", kTopRight, {-46, kRow1}, {64, 64}, "",
                                 "ui.button", "pause.icon");
}

void buildCool(Scene& scene, Hud& hud) {
    auto& cool = widgets::image(scene, hud.canvas, "Cool", {0.5f, 0.5f}, {0, 150}, {320, 140}, "cool.badge");
    cool.preserveAspect = true;
    GameObject& o = cool.gameObject();
    o.add<PopOnEnable>().fromScale = 0.3f;
    o.setActive(false);
    hud.cool = &o;
}

// A world point just under the diamond balance, where diamond pop-ups rise from.
void buildDiamondMarker(Scene& scene, Hud& hud) {
    GameObject& marker = scene.create("Bonus Diamond Marker");
    auto& under = marker.add<ui::ScreenPointAnchor>();
    under.anchor = {1, 0};
    // Shares x = -98 with the diamond label, but y has the opposite sign to the rows: 174 + 58 =
    // 232, which is 58 past the label's row. Moving kRow3 moves both.
    under.offset = {-98, -kRow3 + 58};
    hud.diamondMarker = &marker.transform;
}

}  // namespace

Hud buildHud(Scene& scene) {
    Hud hud;
    hud.canvas = &widgets::overlayCanvas(scene, "HUD", kHudOrder);
    buildLives(scene, hud);
    buildStarBar(scene, hud);
    buildScoreAndBalances(scene, hud);
    buildBirds(scene, hud);
    buildPause(scene, hud);
    buildCool(scene, hud);
    // Runs once all the canvas's widgets are in place; a widget added to the canvas below this
    // call would not be there when it runs.
    widgets::letTouchesThrough(*hud.canvas);
    buildDiamondMarker(scene, hud);
    return hud;
}

}  // namespace tf::song_game
