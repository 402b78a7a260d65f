/*
 * Books points and diamonds in the preference store and then refreshes the labels from what was
 * stored. The amounts for hits and diamonds come from the game controller that awake finds by tag;
 * without one, zero is booked. Gold bookings check for a new best score inside the same batch,
 * once the run score is written.
 */
#include "progress/gold_controller.h"

#include "platform/core/services.h"
#include "progress/balance.h"
#include "progress/keys.h"
#include "songgame/ready_music_game_controller.h"
#include "tiles/object_pooler.h"

namespace tf {

namespace {
const bool registered = registerClassWideReset([] {
    GoldController::InstanceGold = nullptr;
    GoldController::bestScore = false;
});

ReadyMusicGameController* controllerOf(GameObject* obj) {
    return obj ? obj->get<ReadyMusicGameController>() : nullptr;
}
}  // namespace

// The run score stays plain: the score manager reads it back from its label.
void GoldController::show(ui::Text* label, int value) const {
    if (label) label->text = label == scoreText ? std::to_string(value) : balanceText(value);
}

// A new controller takes over the shared pointer and clears the record flag, so the record effect
// can show again.
void GoldController::awake() {
    InstanceGold = this;
    bestScore = false;
    _GameController = gameObject().scene().findWithTag("ReadyMusicGameController");
    show(goldTextInfo, prefs().getInt(keys::EnYuksekSkor));
    show(diaTextInfo, prefs().getInt(keys::diaSkor));
}

void GoldController::onDestroy() {
    // Only the current holder clears the pointer; if another controller has already woken and
    // replaced it, that one stays reachable.
    if (InstanceGold == this) InstanceGold = nullptr;
}

void GoldController::AddScore() {
    ReadyMusicGameController* game = controllerOf(_GameController);
    const int points = game ? game->AddScore() : 0;
    {
        // The inner braces end the batch before the labels are refreshed. The record check belongs
        // inside, so the run score and the best it may raise are written together.
        auto booking = prefs().batch();
        prefs().setInt(keys::Skor, saturatingAdd(prefs().getInt(keys::Skor), points));
        prefs().setInt(keys::EnYuksekSkor, saturatingAdd(prefs().getInt(keys::EnYuksekSkor), points));
        BestScoreController();
    }
    show(scoreText, prefs().getInt(keys::Skor));
    show(goldTextInfo, prefs().getInt(keys::EnYuksekSkor));
}

// Reads the run score from the store, so it must run after that score is written. Equalling the
// best is no record. The flag goes up at the first record since awake, whatever its size, so later
// ones raise the stored best without the effect.
void GoldController::BestScoreController() {
    const int skor = prefs().getInt(keys::Skor);
    if (skor <= prefs().getInt(keys::BestSkor)) return;
    prefs().setInt(keys::BestSkor, skor);
    if (bestScore) return;
    if (skor > 200) GetObjectPool::GameObjectPoolingController(Vec2{0, 3.14f}, "BestScorePartical");
    bestScore = true;
}

// The bonus is run score like any other, so it may set a record too: a run that ends on a long
// tile's bonus must not show or keep a best below its own score.
void GoldController::AddScoreBonus(float bonus) {
    // 7.9 books 7 and -7.9 books -7.
    const std::int64_t n = wholeAmount(bonus);  // truncation toward zero
    {
        auto booking = prefs().batch();
        prefs().setInt(keys::Skor, saturatingAdd(prefs().getInt(keys::Skor), n));
        prefs().setInt(keys::EnYuksekSkor, saturatingAdd(prefs().getInt(keys::EnYuksekSkor), n));
        BestScoreController();
    }
    show(scoreText, prefs().getInt(keys::Skor));
    show(goldTextInfo, prefs().getInt(keys::EnYuksekSkor));
}

// Takes the same amount for the balance and the run's share; 0 leaves both values as they were.
void GoldController::bookDiamonds(int d) {
    {
        auto booking = prefs().batch();
        prefs().setInt(keys::diaSkor, saturatingAdd(prefs().getInt(keys::diaSkor), d));
        prefs().setInt(keys::diaSkorEksiltme, saturatingAdd(prefs().getInt(keys::diaSkorEksiltme), d));
    }
    show(diaTextInfo, prefs().getInt(keys::diaSkor));
}

void GoldController::AddDiaReadyGame() {
    ReadyMusicGameController* game = controllerOf(_GameController);
    bookDiamonds(game ? game->ReadySceneAddDia() : 0);
}

void GoldController::AddDiaScore() {
    ReadyMusicGameController* game = controllerOf(_GameController);
    bookDiamonds(game ? game->AddDiaBonusScore() : 0);
}

}  // namespace tf
