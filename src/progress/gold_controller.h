#pragma once
// The bank of a game scene: books hits as run score and gold, and awards as diamonds, always to
// two keys at once in one store transaction, so a run's earnings can be taken back.
#include "platform/core/object.h"
#include "platform/ui/ui.h"

namespace tf {

class GoldController : public ComponentOf<GoldController> {
public:
    inline static GoldController* InstanceGold = nullptr;
    inline static bool bestScore = false;

    GameObject* _GameController = nullptr;
    ui::Text* goldTextInfo = nullptr;
    ui::Text* diaTextInfo = nullptr;
    ui::Text* scoreText = nullptr;

    void awake() override;
    void onDestroy() override;

    void AddScore();
    void AddScoreBonus(float bonus);
    void AddDiaReadyGame();
    void AddDiaScore();
    void BestScoreController();

    void remap(const CloneMap& m) override {
        m(goldTextInfo);
        m(diaTextInfo);
        m(scoreText);
    }

private:
    void bookDiamonds(int d);
    void show(ui::Text* label, int value) const;
};

}  // namespace tf
