#pragma once
// Small animations of the song game's display, driven by what the game components set: the
// lives display beats while its animator's "Health" flag is up, pop-ups spring in when shown,
// and held-tile sparkles start when their object is switched on.
#include <string>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace tf {

class Animator;
class ParticleSystem;
namespace ui {
class Image;
class Text;
}  // namespace ui

// Beats the lives display (scale and a red flash of the heart) while "Health" is true. Counts
// real time, so the beat shows on a frozen game too.
class HealthPulse : public ComponentOf<HealthPulse> {
public:
    Animator* animator = nullptr;
    ui::Image* heart = nullptr;
    Color heartColor = Color::white();
    Color flashColor{1, 0.35f, 0.4f, 1};

    void update() override;
    void remap(const CloneMap& m) override {
        m(animator);
        m(heart);
    }

private:
    float phase_ = 0;
};

// Springs its object from a smaller size to its own each time it is switched on.
class PopOnEnable : public ComponentOf<PopOnEnable> {
public:
    float fromScale = 0.4f;
    float seconds = 0.35f;
    void onEnable() override;
};

// Starts the particle system on its object whenever the object is switched on.
class ParticlePlayOnEnable : public ComponentOf<ParticlePlayOnEnable> {
public:
    void onEnable() override;
};

// Drifts its object upwards while it is shown (diamond and best-score pop-ups).
class FloatUp : public ComponentOf<FloatUp> {
public:
    float unitsPerSecond = 0.5f;
    void update() override;
};

// Shows another label's text (the run score on the game-over panel).
class LabelMirror : public ComponentOf<LabelMirror> {
public:
    ui::Text* source = nullptr;
    ui::Text* target = nullptr;
    void onEnable() override { update(); }
    void update() override;
    void remap(const CloneMap& m) override {
        m(source);
        m(target);
    }
};

// Shows the stored best score each time its panel opens.
class BestScoreLabel : public ComponentOf<BestScoreLabel> {
public:
    ui::Text* label = nullptr;
    void onEnable() override;
    void remap(const CloneMap& m) override { m(label); }
};

// Says on the play-again button what it takes back: the gold and diamonds this run earned, on a
// line of its own under the button's name (the name moves up to make room); nothing while the run
// earned nothing.
class PlayAgainPriceLabel : public ComponentOf<PlayAgainPriceLabel> {
public:
    ui::Text* name = nullptr;
    ui::Text* price = nullptr;
    void onEnable() override;
    static std::string textFor(int gold, int diamonds);  // "" when there is nothing to take back
    static constexpr float kNameRaised = 13;
    void remap(const CloneMap& m) override {
        m(name);
        m(price);
    }
};

}  // namespace tf
