#pragma once
#include <vector>
// The song game's game-over panel: continue for gold (three times a game), resume, play again
// (which first takes back what the run earned), and the warning panel for too little gold.
#include "platform/core/object.h"

namespace tf {

class ResumeCountIn;
namespace ui {
class Button;
class Text;
}  // namespace ui

class GameoverControls : public ComponentOf<GameoverControls> {
public:
    static constexpr int kContinuePrice = 1000;

    GameObject* gameOverPanel = nullptr;
    GameObject* spawnParent = nullptr;  // parent of the run's pooled objects
    GameObject* warningPanel = nullptr;
    Transform* spawnTileParent = nullptr;  // a spawner: its children are columns, each with its tile
    // The song game's field also holds the long-tile spawner; a continue clears its columns too,
    // or a tile of the lost run would fall on into the miss zone and cost a fresh life.
    std::vector<Transform*> otherSpawnTileParents;
    int goldResumeButtonValue = 4;
    ui::Button* goldResumeButton = nullptr;
    ui::Text* healthText = nullptr;
    ui::Text* goldText = nullptr;      // the gold balance on the display
    ResumeCountIn* countIn = nullptr;  // how play goes on after a continue, as after RESUME

    void GoldButtonController();
    void OnClickGetGoldResumeGame();
    void OnClickResumaGame();
    void OnClickAgainGame();
    void OnClickCloseWarningPanel(GameObject* go);
    void AddComboHealth();
    void DestroySpawnChild();

    void remap(const CloneMap& m) override {
        m(gameOverPanel);
        m(spawnParent);
        m(warningPanel);
        m(spawnTileParent);
        for (Transform*& t : otherSpawnTileParents) m(t);
        m(goldResumeButton);
        m(healthText);
        m(countIn);
        m(goldText);
    }
};

}  // namespace tf
