// The pooled pop-ups of the song game: the bonus diamond and the new-best celebration. Both sit
// on world-space canvases drawn above the display, spring in, drift up, sparkle and are switched
// off again by their DestroyGameObject.
#include "art/catalog.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui.h"
#include "scenes/shared/widgets.h"
#include "scenes/song_game/song_game_parts.h"
#include "songgame/hud_effects.h"
#include "tiles/object_pooler.h"

namespace tf::song_game {

namespace {

constexpr int kPopUpOrder = 15;  // above the display, below the panels

GameObject& popUpRoot(Scene& scene, std::string name, std::string tag, Vec2 canvasSize, float rise) {
    GameObject& root = scene.createTemplate(std::move(name));
    root.tag = std::move(tag);
    auto& canvas = root.add<ui::Canvas>();
    canvas.worldSpace = true;
    canvas.worldSize = canvasSize;
    canvas.sortingOrder = kPopUpOrder;
    root.add<ui::RectTransform>();
    root.add<DestroyGameObject>();
    root.add<FloatUp>().unitsPerSecond = rise;
    return root;
}

void sparkle(Scene& scene, GameObject& root, Color colour, int count, float speed) {
    GameObject& s = scene.create("Sparkle", &root);
    auto& p = s.add<ParticleSystem>();
    p.sprite = art::softDot();
    p.startColor = colour;
    p.endColor = Color{colour.r, colour.g, colour.b, 0};
    p.burst = count;
    p.lifetime = 0.8f;
    p.speedMin = speed * 0.4f;
    p.speedMax = speed;
    p.sizeStart = 0.28f;
    p.sizeEnd = 0.02f;
    p.gravity = 2;
    s.add<ParticlePlayOnEnable>();
}

}  // namespace

GameObject& diamondPopUpTemplate(Scene& scene) {
    GameObject& root = popUpRoot(scene, "Bonus Diamond", "BonusDia", {110, 110}, 0.45f);
    auto& picture = widgets::fill(scene, &root, "Diamond", "diamond.popup", Color::white());
    picture.raycastTarget = false;
    picture.preserveAspect = true;
    picture.gameObject().add<PopOnEnable>().fromScale = 0.2f;
    sparkle(scene, root, Color::hex(0x9FF3FF), 14, 3);
    return root;
}

GameObject& bestScorePopUpTemplate(Scene& scene) {
    GameObject& root = popUpRoot(scene, "Best Score", "BestScorePartical", {320, 220}, 0.12f);
    auto& picture = widgets::fill(scene, &root, "Best", "best.popup", Color::white());
    picture.raycastTarget = false;
    picture.preserveAspect = true;
    picture.gameObject().add<PopOnEnable>().fromScale = 0.3f;
    sparkle(scene, root, Color::hex(0xFFE08A), 40, 5);
    return root;
}

}  // namespace tf::song_game
