#include "tiles/tile_controller_short.h"

#include "platform/physics/physics.h"
#include "platform/ui/sprite.h"
#include "songmenu/select_music_controller.h"
#include "tiles/score_manager.h"
#include "tiles/tile_fade.h"

namespace tf {

void TileControllerShort::awake() {
    rb = gameObject().get<Rigidbody2D>();
    myBoxCollider = gameObject().get<BoxCollider>();
    mainSprite = gameObject().get<SpriteRenderer>();
}

void TileControllerShort::onEnable() {
    speed = SelectMusicController::rpm;
    if (speed == 0) speed = speedWithoutSong;
    rb->velocity = {0, -speed};
}

void TileControllerShort::onPointerEnter(const PointerEvent&) {
    myPartical->play();
    // With its collider off the tile can't be hit twice nor count as a miss, and the pointer
    // leaves it, which starts the fade.
    myBoxCollider->setEnabled(false);
    Hit();
}

void TileControllerShort::onPointerLeave(const PointerEvent&) { startRoutine(MainColorChangeAlpha()); }

void TileControllerShort::onTriggerEnter(BoxCollider& other) {
    if (other.gameObject().tag == "PianoTile") gameObject().setActive(false);
}

void TileControllerShort::Hit() { ScoreManager::Instance->Hit(); }

Routine TileControllerShort::MainColorChangeAlpha() {
    for (int i = 0; i < kTileFadeFrames; ++i) {
        mainSprite->color = tileFadeStep(mainSprite->color, i);
        co_await EndOfFrame();
    }
    gameObject().setActive(false);
}

}  // namespace tf
