#pragma once
// World drawing: sprite renderers, particle effects, animators and tweens.
#include <map>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/ui/image.h"

namespace tf {

class SpriteRenderer : public ComponentOf<SpriteRenderer> {
public:
    enum class DrawMode { Simple, Tiled };
    DrawRole drawRole() const override { return DrawRole::Sprite; }

    SpritePtr sprite;
    Color color;
    DrawMode drawMode = DrawMode::Simple;
    int sortingOrder = 0;
    bool additive = false;
    // Part of the scene's backdrop: a layer that stays put under everything else (a background,
    // its shade, field lines). Renderers compose such layers once into one opaque picture.
    bool backdropLayer = false;

    // Drawn size in local units. A simple sprite is drawn at its own size unless one is set.
    Vec2 size() const;
    void setSize(Vec2 s) {
        size_ = s;
        hasSize_ = true;
    }

private:
    Vec2 size_;
    bool hasSize_ = false;
};

// Sparks and glows that follow an emitter. Simulated in game time, drawn additively.
class ParticleSystem : public ComponentOf<ParticleSystem> {
public:
    DrawRole drawRole() const override { return DrawRole::Particles; }
    SpritePtr sprite;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    float lifetime = 0.6f;
    float speedMin = 1, speedMax = 3;
    float sizeStart = 0.25f, sizeEnd = 0.05f;
    float spreadDegrees = 360;  // cone around `direction`
    float directionDegrees = 90;
    float gravity = 0;
    int burst = 16;           // particles emitted by play()
    float ratePerSecond = 0;  // continuous emission while playing
    bool loop = false;
    Vec2 emitBox;  // emit from a box of this size around the object
    int sortingOrder = 50;

    void play();
    void stop();  // stops emitting; live particles fade out
    void clear();
    bool isPlaying() const { return playing_; }

    void update() override;
    void onDisable() override { clear(); }

    struct Particle {
        Vec2 pos, vel;
        float age, life;
    };
    const std::vector<Particle>& particles() const { return particles_; }

private:
    void emit(int n);
    std::vector<Particle> particles_;
    bool playing_ = false;
    float emitDebt_ = 0;
};

// Boolean parameters that drive simple animations; effects read them.
class Animator : public ComponentOf<Animator> {
public:
    void setBool(const std::string& name, bool value) { bools_[name] = value; }
    bool getBool(const std::string& name) const {
        auto it = bools_.find(name);
        return it != bools_.end() && it->second;
    }

private:
    std::map<std::string, bool> bools_;
};

enum class Ease { Linear, InQuad, OutQuad, OutBack };
float applyEase(Ease e, float t);

namespace ui {
class Image;
class Text;
}  // namespace ui

// Tweens run as routines on a Tweener that they add to the animated object, so switching the
// object off ends them. They count game time.
namespace tween {
void color(SpriteRenderer& target, Color to, float seconds, Ease ease = Ease::InQuad);
void color(ui::Image& target, Color to, float seconds, Ease ease = Ease::InQuad);
void localY(Transform& target, float to, float seconds, Ease ease = Ease::OutQuad);
void localScale(Transform& target, Vec2 to, float seconds, Ease ease = Ease::OutBack);
}  // namespace tween

class Tweener : public ComponentOf<Tweener> {};

}  // namespace tf
