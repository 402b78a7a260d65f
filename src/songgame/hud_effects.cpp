/*
 * Drives the display's small effects from state that other components set. The pulse, the drift
 * and the mirrored label work frame by frame, while the pop, the sparkles and the two stored-value
 * labels act once, when their object is switched on. The labels that read the store therefore keep
 * their text until they are next enabled.
 */
#include "songgame/hud_effects.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui.h"
#include "progress/balance.h"
#include "progress/keys.h"
#include "tiles/score_manager.h"

namespace tf {

void HealthPulse::update() {
    const float dt = Engine::current().unscaledDeltaTime();
    if (animator->getBool("Health")) {
        phase_ += dt * 6.f;
        // The absolute sine peaks once per whole unit of phase, and the phase grows by 6 a second,
        // so there are six beats a second. At a peak the scale is 1.3 and the heart has its full
        // flash colour.
        const float beat = std::fabs(std::sin(phase_ * 3.14159265f));
        transform().localScale = {1 + 0.3f * beat, 1 + 0.3f * beat};
        if (heart) heart->color = lerp(heartColor, flashColor, beat);
    } else if (phase_ != 0) {
        // A phase of 0 marks the display as at rest, so size and colour are restored once and not
        // written every frame.
        phase_ = 0;
        transform().localScale = {1, 1};
        if (heart) heart->color = heartColor;
    }
}

void PopOnEnable::onEnable() {
    transform().localScale = {fromScale, fromScale};
    // OutBack runs a little past full size before it settles, which gives the spring.
    tween::localScale(transform(), {1, 1}, seconds, Ease::OutBack);
}

void ParticlePlayOnEnable::onEnable() {
    if (auto* p = gameObject().get<ParticleSystem>()) p->play();
}

void FloatUp::update() { transform().localPosition.y += unitsPerSecond * Time::deltaTime(); }

void LabelMirror::update() {
    // Assigns only on a difference, so an unchanged label is not written again each frame.
    if (target->text != source->text) target->text = source->text;
}

void BestScoreLabel::onEnable() { label->text = "BEST " + std::to_string(prefs().getInt(keys::BestSkor)); }

void PlayAgainPriceLabel::onEnable() {
    if (!name || !price) return;
    price->text = textFor(prefs().getInt(keys::Skor), prefs().getInt(keys::diaSkorEksiltme));
    auto* box = name->gameObject().get<ui::RectTransform>();
    // Sets the height outright instead of adding to it, so opening the panel again does not raise
    // the name further.
    box->anchoredPosition.y = price->text.empty() ? 0.f : kNameRaised;
    price->gameObject().setActive(!price->text.empty());
}

// "(−120 gold, −3 diamonds)": with a true minus sign, only what is not zero.
std::string PlayAgainPriceLabel::textFor(int gold, int diamonds) {
    std::string taken;
    auto add = [&](int amount, const char* what) {
        if (amount == 0) return;
        if (!taken.empty()) taken += ", ";
        // A negative amount is one the player gets back: -120 gold reads "+120 gold". It is
        // widened before it is negated, so the lowest int does not overflow.
        taken += (amount > 0 ? "\u2212" + balanceText(amount) : "+" + balanceText(-std::int64_t(amount))) +
                 " " + what;
    };
    add(gold, "gold");
    add(diamonds, diamonds == 1 || diamonds == -1 ? "diamond" : "diamonds");
    return taken.empty() ? "" : "(" + taken + ")";
}

}  // namespace tf
