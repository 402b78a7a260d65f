/*
 * Answers the game-over panel's buttons by moving gold, lives and the time scale. Both ways of
 * going on clear the field and hand time to resumeTime, which may run the count-in first; the paid
 * one also checks and charges the stored balance. Playing again subtracts the run's stored
 * earnings from the balances instead and leaves the tiles alone.
 */
#include "songgame/gameover_controls.h"

#include <string>

#include "platform/core/services.h"
#include "platform/ui/ui.h"
#include "progress/balance.h"
#include "progress/keys.h"
#include "progress/sound_manager.h"
#include "progress/warning_panel_controller.h"
#include "songgame/resume_count_in.h"
#include "tiles/score_manager.h"

namespace tf {

namespace {
constexpr float kClickVolume = 0.25f;

void timeRunsAgain() {
    if (Time::timeScale() != 1) Time::setTimeScale(1);
}
}  // namespace

// The counter starts at 4, so three continues can be bought before the button stays disabled.
void GameoverControls::GoldButtonController() {
    goldResumeButton->setInteractable(goldResumeButtonValue > 1);
}

void GameoverControls::OnClickGetGoldResumeGame() {
    SoundManager::PlaySound(Sound::OnClick, kClickVolume);
    const int gold = prefs().getInt(keys::EnYuksekSkor);
    // Nothing has changed before this check, so a refusal leaves the lives, the field and the time
    // scale as they were. A balance of exactly 1000 is enough and ends at 0.
    if (gold < kContinuePrice) {
        WarningPanelController::warningId = 0;
        warningPanel->setActive(true);
        return;
    }
    AddComboHealth();
    DestroySpawnChild();
    resumeTime(countIn);
    gameOverPanel->setActive(false);
    goldResumeButtonValue -= 1;
    // Only the gold: the run score keeps its value, so playing again doesn't give this back.
    prefs().setInt(keys::EnYuksekSkor, saturatingAdd(gold, -kContinuePrice));
    // The display shows the balance as soon as it changes, not at the next hit.
    if (goldText) goldText->text = balanceText(prefs().getInt(keys::EnYuksekSkor));
}

void GameoverControls::OnClickResumaGame() {
    SoundManager::PlaySound(Sound::OnClick, kClickVolume);
    resumeTime(countIn);
    DestroySpawnChild();
    gameOverPanel->setActive(false);
}

void GameoverControls::OnClickAgainGame() {
    SoundManager::PlaySound(Sound::OnClick, kClickVolume);
    // Time runs at once here, without the count-in that the two ways of going on may use.
    timeRunsAgain();
    if (gameOverPanel->activeInHierarchy() || warningPanel->activeInHierarchy()) {
        gameOverPanel->setActive(false);
        warningPanel->setActive(false);
    }
    Prefs& store = prefs();
    // Gold and diamonds share one batch, so the store does not end up with a run only half taken
    // back.
    auto takeBack = store.batch();
    // With 5000 gold stored and 120 earned in the run, 4880 remains. The earnings are widened
    // before the minus sign, because negating the lowest int would overflow.
    store.setInt(keys::EnYuksekSkor,
                 saturatingAdd(store.getInt(keys::EnYuksekSkor), -std::int64_t(store.getInt(keys::Skor))));
    store.setInt(keys::diaSkor, saturatingAdd(store.getInt(keys::diaSkor),
                                              -std::int64_t(store.getInt(keys::diaSkorEksiltme))));
}

void GameoverControls::OnClickCloseWarningPanel(GameObject* go) {
    SoundManager::PlaySound(Sound::warning, kClickVolume);
    go->setActive(false);
}

void GameoverControls::AddComboHealth() {
    // Sets the lives rather than adding to them, so a continue goes on with 3 whatever was left.
    ScoreManager::comboScore = 3;
    healthText->text = std::to_string(ScoreManager::comboScore);
}

void GameoverControls::DestroySpawnChild() {
    // The objects are switched off, not destroyed: they stay children of their parent and can be
    // used again.
    for (int i = 0; i < spawnParent->childCount(); ++i) spawnParent->child(i)->setActive(false);
    auto clearColumns = [](Transform* spawnerTransform) {
        GameObject& spawner = spawnerTransform->gameObject();
        for (int i = 0; i < spawner.childCount(); ++i) {
            // Each column needs at least one child, since child 0 is taken without looking at the
            // count.
            GameObject* tile = spawner.child(i)->child(0);
            if (tile->activeSelf()) tile->setActive(false);
        }
    };
    clearColumns(spawnTileParent);
    for (Transform* other : otherSpawnTileParents) clearColumns(other);
}

}  // namespace tf
