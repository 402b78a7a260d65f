#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>

#include "platform/audio/audio.h"
#include "platform/core/frame_stand_in.h"
#include "platform/core/frame_watcher.h"
#include "platform/core/scene_loader.h"
#include "platform/input/input.h"
#include "platform/net/ads.h"
#include "platform/physics/physics.h"
#include "platform/store/prefs.h"
#include "platform/ui/draw.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_cache.h"

namespace tf {

namespace {
Engine* currentEngine = nullptr;
detail::Clocks theClocks;
}  // namespace

const detail::Clocks& detail::clocks() { return theClocks; }

Engine::Engine(EngineOptions options, std::unique_ptr<Prefs> prefs, TextRasterizer* text)
    : options_(options), random_(options.seed), effectsRandom_(options.seed ^ 0x5eedu) {
    assert(!currentEngine && "one engine at a time");
    currentEngine = this;
    prefs_ = prefs ? std::move(prefs) : Prefs::inMemory();
    physics_ = std::make_unique<Physics>();
    input_ = std::make_unique<PointerInputSystem>();
    mixer_ = std::make_unique<Mixer>();
    loader_ = std::make_unique<SceneLoader>();
    text_ = std::make_unique<TextCache>(text);
    ads_ = std::make_unique<ads::AdService>();
    scene_ = std::make_unique<Scene>(-1, "empty");
    scene_->activate();
    screenSeen_ = Screen::generation();
}

Engine::~Engine() {
    // A stand-in still playing gives back what it put aside (the player's store) while all is here.
    standIn_.reset();
    // Its callbacks point into the scene: they go first, never run.
    backend_.reset();
    if (scene_) {
        for (GameObject* r : scene_->roots()) r->markDestroyed();
        pruneComponents();
        routines_.clear();
        scene_.reset();
    }
    ads_.reset();
    currentEngine = nullptr;
}

Engine& Engine::current() {
    assert(currentEngine);
    return *currentEngine;
}
bool Engine::exists() { return currentEngine != nullptr; }

namespace {
InProcessTransportFactory& inProcessTransport() {
    static InProcessTransportFactory factory;
    return factory;
}
}  // namespace

void Engine::setInProcessTransport(InProcessTransportFactory factory) {
    inProcessTransport() = std::move(factory);
}

std::unique_ptr<BackendClient> Engine::connectBackend() const {
    return tf::connectBackend(backendConnection_, inProcessTransport());
}

BackendClient& Engine::backend() {
    if (!backend_) backend_ = connectBackend();
    return *backend_;
}

void Engine::replaceScene(std::unique_ptr<Scene> next) {
    for (GameObject* r : scene_->roots()) r->markDestroyed();
    // Templates built while the scene ran (resources loaded on first use) registered their parts too.
    scene_->templates_->markDestroyed();
    pruneComponents();
    std::erase_if(routines_, [](auto& r) { return r.owner == nullptr; });
    input_->reset();
    physics_->reset();
    if (backend_) backend_->sceneChanged();
    scene_ = std::move(next);
    scene_->activate();
}

// ---- registry -------------------------------------------------------------------------------

void Engine::registerComponent(Component& c) {
    components_.push_back(&c);
    if (c.hasHook(Component::kUpdateHook)) updaters_.push_back(&c);
    if (c.hasHook(Component::kFixedUpdateHook)) fixedUpdaters_.push_back(&c);
    ++Component::readyChanges_;
}

void Engine::unregisterComponent(Component& c) {
    auto forget = [&c](std::vector<Component*>& list) {
        for (auto& p : list)
            if (p == &c) p = nullptr;
    };
    forget(components_);
    // Only where registering put it: scene changes unregister every component.
    if (c.hasHook(Component::kUpdateHook)) forget(updaters_);
    if (c.hasHook(Component::kFixedUpdateHook)) forget(fixedUpdaters_);
    componentsDirty_ = true;
    stopRoutines(c);
    cancelInvokes(c);
}

void Engine::pruneComponents() {
    if (!componentsDirty_) return;
    std::erase(components_, nullptr);
    std::erase(updaters_, nullptr);
    std::erase(fixedUpdaters_, nullptr);
    std::erase_if(routines_, [](auto& r) { return r.owner == nullptr; });
    componentsDirty_ = false;
}

// ---- routines and delayed calls ---------------------------------------------------------------

void Engine::startRoutine(Component& owner, Routine routine) {
    if (routine.done() || !owner.isActiveAndEnabled()) return;
    theClocks = {gameTime_, realTime_, frameCount_};
    routine.resume();  // runs to its first wait now
    if (routine.done() || !owner.isActiveAndEnabled()) return;
    const std::uint64_t id = seq_++;
    routines_.push_back({&owner, std::move(routine), id, id});
}

void Engine::stopRoutines(const Component& owner) {
    // Destroying a coroutine frame mid-walk is unsafe; mark and sweep later.
    for (auto& r : routines_)
        if (r.owner == &owner) {
            r.owner = nullptr;
            componentsDirty_ = true;
        }
}

void Engine::addInvoke(Component& owner, std::string method, double delay) {
    if (!owner.isActiveAndEnabled()) return;
    invokes_.push_back({&owner, std::move(method), gameTime_ + std::max(0.0, delay), seq_++});
}

bool Engine::hasInvoke(const Component& owner, std::string_view method) const {
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [&](auto& i) { return i.owner == &owner && i.method == method; });
}

void Engine::cancelInvokes(const Component& owner) {
    for (auto& i : invokes_)
        if (i.owner == &owner) i.owner = nullptr;
}

// Game-time waits and delayed calls come due in the order of their times; ties in the order in
// which they were made. Frame and real-time waits resume first, in the order they were made.
void Engine::runTimers() {
    theClocks = {gameTime_, realTime_, frameCount_};
    struct Due {
        double at;
        std::uint64_t order;  // when the wait or call was made
        bool isInvoke;
        std::uint64_t seq;  // stable id: handlers may start routines and calls, which grows the lists
    };
    std::vector<Due> due;
    for (auto& r : routines_) {
        if (!r.owner) continue;
        const WaitState& w = r.routine.wait();
        switch (w.kind) {
            case WaitKind::GameSeconds:
                if (gameTime_ >= w.until - 1e-9) due.push_back({w.until, r.waitOrder, false, r.seq});
                break;
            case WaitKind::RealSeconds:
                if (realTime_ >= w.until - 1e-9) due.push_back({-1, r.waitOrder, false, r.seq});
                break;
            case WaitKind::NextFrame:
                if (frameCount_ > w.frame) due.push_back({-1, r.waitOrder, false, r.seq});
                break;
            default:
                break;
        }
    }
    for (auto& v : invokes_)
        if (v.owner && v.due <= gameTime_ + 1e-9) due.push_back({v.due, v.seq, true, v.seq});
    std::sort(due.begin(), due.end(),
              [](const Due& a, const Due& b) { return a.at != b.at ? a.at < b.at : a.order < b.order; });
    for (const Due& d : due) {
        if (d.isInvoke) {
            auto it = std::find_if(invokes_.begin(), invokes_.end(), [&](auto& v) { return v.seq == d.seq; });
            if (it == invokes_.end() || !it->owner) continue;
            Component* owner = it->owner;
            std::string method = it->method;
            it->owner = nullptr;
            if (!owner->isActiveAndEnabled()) continue;
            for (auto& [name, fn] : owner->methods_)
                if (name == method) {
                    fn(*owner);
                    break;
                }
        } else {
            resumeRoutine(d.seq);
        }
    }
    std::erase_if(invokes_, [](auto& i) { return i.owner == nullptr; });
}

void Engine::resumeRoutine(std::uint64_t seq) {
    auto it = std::find_if(routines_.begin(), routines_.end(), [&](auto& v) { return v.seq == seq; });
    if (it == routines_.end() || !it->owner) return;
    it->routine.wait().kind = WaitKind::None;
    Routine::Handle h = it->routine.handle();
    h.resume();
    // The list may have grown; find the entry again.
    it = std::find_if(routines_.begin(), routines_.end(), [&](auto& v) { return v.seq == seq; });
    if (it == routines_.end()) return;
    if (it->routine.done()) {
        it->owner = nullptr;
        componentsDirty_ = true;
    } else {
        it->waitOrder = seq_++;  // it has just made its next wait
    }
}

void Engine::runEndOfFrame() {
    theClocks = {gameTime_, realTime_, frameCount_};
    std::vector<std::uint64_t> seqs;
    for (auto& r : routines_)
        if (r.owner && r.routine.wait().kind == WaitKind::EndOfFrame) seqs.push_back(r.seq);
    for (std::uint64_t seq : seqs) resumeRoutine(seq);
}

// ---- the frame ----------------------------------------------------------------------------------

void Engine::runStarts() {
    // Nothing can have become ready to start since the last look found none. A start that
    // switches something on counts as a change, so the next look goes over the list again.
    const std::uint64_t changes = Component::readyChanges_;
    if (changes == startsLookedAt_) return;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && !c->started_ && c->isActiveAndEnabled()) {
            c->started_ = true;
            c->start();
        }
    }
    startsLookedAt_ = changes;
}

void Engine::runFixedSteps() {
    fixedAccumulator_ += deltaTime_;
    while (fixedAccumulator_ >= kFixedStep - 1e-7) {
        fixedAccumulator_ -= kFixedStep;
        fixedTime_ += kFixedStep;
        runStarts();
        for (std::size_t i = 0; i < fixedUpdaters_.size(); ++i) {
            Component* c = fixedUpdaters_[i];
            if (c && c->started_ && c->isActiveAndEnabled()) c->fixedUpdate();
        }
        physics_->step(kFixedStep);
        if (afterFixedStep) afterFixedStep();
    }
}

void Engine::runUpdates() {
    for (std::size_t i = 0; i < updaters_.size(); ++i) {
        Component* c = updaters_[i];
        if (c && c->started_ && c->isActiveAndEnabled()) c->update();
    }
}

void Engine::setTimeScale(float s) {
    if (s == 0 && timeScale_ != 0) prefs_->quietMoment();
    timeScale_ = s;
}

EngineClock Engine::clock() const {
    return {gameTime_, realTime_, fixedTime_, fixedAccumulator_, frameCount_, timeScale_};
}

void Engine::setClock(const EngineClock& c) {
    gameTime_ = c.gameTime;
    realTime_ = c.realTime;
    fixedTime_ = c.fixedTime;
    fixedAccumulator_ = c.fixedAccumulator;
    frameCount_ = c.frameCount;
    timeScale_ = c.timeScale;
}

void Engine::touchNow(const PointerInput& in) { input_->process(*this, {in}, {}); }

void Engine::setStandIn(std::unique_ptr<FrameStandIn> s) { standIn_ = std::move(s); }

std::unique_ptr<Prefs> Engine::replacePrefs(std::unique_ptr<Prefs> prefs) {
    std::swap(prefs, prefs_);
    return prefs;
}

void Engine::frame(double realDt, const std::vector<PointerInput>& pointers, const KeyInput& keys) {
    if (standIn_ && !standingIn_) {
        standingIn_ = true;
        standIn_->play(*this, realDt, pointers, keys);
        standingIn_ = false;
        if (standIn_ && standIn_->finished()) standIn_.reset();
        return;
    }
    if (keys.focusLost) prefs_->quietMoment();
    loader_->performPending(*this);
    if (Screen::generation() != screenSeen_) tellScreenResized();
    keyInput_ = keys;
    if (watcher_) watcher_->frameInput(*this, realDt, pointers, keys);

    // Back to 0 when the frame is over, however it ends.
    struct Serial {
        std::uint64_t& serial;
        std::uint64_t outer;
        ~Serial() { serial = outer; }
    } serial{frameSerial_, frameSerial_};
    frameSerial_ = ++framesRun_;
    ++frameCount_;
    unscaledDeltaTime_ = float(realDt);
    deltaTime_ = float(std::min(realDt, 0.1)) * timeScale_;
    realTime_ += realDt;
    gameTime_ += deltaTime_;

    runFixedSteps();
    runStarts();
    // A full-screen advert takes every touch; the scene hears only fingers lifting.
    if (ads_->takesPointers()) {
        ads_->handlePointers(pointers);
        // The advert's keys are its own, also in the frame where Esc closes it.
        ads_->handleKeys(keys);
        keyInput_.keyEvents.clear();
        std::vector<PointerInput> lifts;
        for (const PointerInput& p : pointers)
            if (p.phase == PointerInput::Phase::Up) lifts.push_back(p);
        input_->process(*this, lifts, {});
    } else {
        input_->process(*this, pointers, keys);
    }
    // The one point where the game-backend's answers reach the game: after this frame's input,
    // before its updates. Advert events land right after, with the answers that caused them.
    if (backend_) backend_->deliverAnswers();
    ads_->update(realTime_, *mixer_);
    runStarts();
    droppedFiles_ = keys.droppedFiles;
    runUpdates();
    droppedFiles_.clear();
    runTimers();
    keyInput_ = {};
    pruneComponents();
    scene_->purgeDestroyed();
    if (options_.render) buildDrawList();
    runEndOfFrame();
    pruneComponents();
    scene_->purgeDestroyed();
}

void Engine::tellScreenResized() {
    screenSeen_ = Screen::generation();
    std::vector<Component*> heard;
    scene_->forEach([&](GameObject& o) {
        for (auto& c : o.components())
            if (c->awoken_ && !c->destroyed_) heard.push_back(c.get());
    });
    for (Component* c : heard) c->onScreenResized();
}

void Engine::buildDrawList() {
    drawList_.clear();
    drawList_.clearColor = Color{0.02f, 0.02f, 0.05f, 1};
    paintScene(*scene_, drawList_, *text_);
    ads_->paint(drawList_, *text_);
}

}  // namespace tf
