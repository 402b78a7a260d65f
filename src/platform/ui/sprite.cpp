/*
 * Works out the drawn size of sprites, simulates particles and runs tweens, the last two on the
 * engine's deltaTime. An emitter turns bursts and a steady rate into particles, and its update
 * then ages, moves and drops them. A tween reads its start value when it is called and hands a
 * setter to one shared routine, which feeds it the eased fraction frame by frame.
 */
#include "platform/ui/sprite.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace tf {

Vec2 SpriteRenderer::size() const {
    // A size that was set wins even if it is zero; without one or a sprite the size is 1 x 1.
    if (hasSize_) return size_;
    return sprite ? sprite->worldSize() : Vec2{1, 1};
}

// ---- particles ------------------------------------------------------------------------------

void ParticleSystem::play() {
    playing_ = true;
    // Drops the fraction left from an earlier run, so the steady emission starts from zero.
    emitDebt_ = 0;
    if (burst > 0) emit(burst);
}

void ParticleSystem::stop() { playing_ = false; }
void ParticleSystem::clear() {
    particles_.clear();
    playing_ = false;
}

void ParticleSystem::emit(int n) {
    Random& rnd = Engine::current().effectsRandom();
    // Particles start from the emitter's position at this moment and keep their own from then on.
    const Vec2 origin = transform().position();
    for (int i = 0; i < n; ++i) {
        const float a =
            (directionDegrees + rnd.range(-spreadDegrees / 2, spreadDegrees / 2)) * 3.14159265f / 180.f;
        const float sp = rnd.range(speedMin, speedMax);
        Vec2 p =
            origin + Vec2{rnd.range(-emitBox.x / 2, emitBox.x / 2), rnd.range(-emitBox.y / 2, emitBox.y / 2)};
        particles_.push_back({p, {std::cos(a) * sp, std::sin(a) * sp}, 0, lifetime * rnd.range(0.7f, 1.f)});
    }
}

void ParticleSystem::update() {
    const float dt = Engine::current().deltaTime();
    if (dt <= 0) return;
    if (playing_ && ratePerSecond > 0) {
        // Carries the fraction of a particle over to later frames: 30 per second at 1/60 s adds
        // 0.5, so one appears about every second frame.
        emitDebt_ += ratePerSecond * dt;
        const int n = int(emitDebt_);
        emitDebt_ -= float(n);
        emit(n);
    }
    for (auto& p : particles_) {
        p.age += dt;
        p.vel.y -= gravity * dt;
        p.pos += p.vel * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    // A pure burst counts as playing until its last particle has died. With a rate or loop set,
    // playing_ stays on until stop() or clear().
    if (playing_ && !loop && ratePerSecond <= 0 && particles_.empty()) playing_ = false;
}

// ---- tweens ---------------------------------------------------------------------------------

float applyEase(Ease e, float t) {
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            // Overshoots before settling: at t = 0.5, u is -0.5 and the result is about 1.09.
            const float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

namespace {
Tweener& tweenerOn(GameObject& o) {
    if (auto* t = o.get<Tweener>()) return *t;
    return o.add<Tweener>();
}

template <class Apply>
Routine run(float seconds, Ease ease, Apply apply) {
    float t = 0;
    while (t < seconds) {
        apply(applyEase(ease, t / seconds));
        co_await NextFrame();
        t += Engine::current().deltaTime();
    }
    // The loop ends with t at or past seconds, so the exact end value is set here. A duration of 0
    // comes straight to this line.
    apply(1.f);
}
}  // namespace

namespace tween {
void color(SpriteRenderer& target, Color to, float seconds, Ease ease) {
    const Color from = target.color;
    // The lambda outlives this call and captures by value; capturing the reference itself would
    // copy the renderer and colour the copy.
    SpriteRenderer* s = &target;
    tweenerOn(target.gameObject()).startRoutine(run(seconds, ease, [=](float k) {
        s->color = lerp(from, to, k);
    }));
}
void color(ui::Image& target, Color to, float seconds, Ease ease) {
    const Color from = target.color;
    ui::Image* s = &target;
    tweenerOn(target.gameObject()).startRoutine(run(seconds, ease, [=](float k) {
        s->color = lerp(from, to, k);
    }));
}
void localY(Transform& target, float to, float seconds, Ease ease) {
    const float from = target.localPosition.y;
    Transform* tr = &target;
    tweenerOn(target.gameObject()).startRoutine(run(seconds, ease, [=](float k) {
        tr->localPosition.y = lerp(from, to, k);
    }));
}
void localScale(Transform& target, Vec2 to, float seconds, Ease ease) {
    const Vec2 from = target.localScale;
    Transform* tr = &target;
    tweenerOn(target.gameObject()).startRoutine(run(seconds, ease, [=](float k) {
        tr->localScale = {lerp(from.x, to.x, k), lerp(from.y, to.y, k)};
    }));
}
}  // namespace tween

}  // namespace tf
