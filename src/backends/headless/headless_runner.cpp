/*
 * Runs the engine without a window, one frame at a time. Pointer and key calls only queue input;
 * the next frame run by step, stepSeconds or stepLasting hands it to the engine and clears it.
 * After each frame the mixer is brought level with the time run so far, if audio is on. Pointers
 * held down are tracked in two parallel lists, ids and last positions, which must grow and shrink
 * together. Painting happens on request, from the scene as it stands.
 */
#include "backends/headless/headless_runner.h"

#include <algorithm>
#include <cmath>

#include "art/catalog.h"
#include "art/paint.h"
#include "backends/sdl/sdl_backend.h"
#include "backends/software/png_writer.h"
#include "backends/software/software_renderer.h"
#include "platform/audio/audio.h"
#include "platform/core/scene_loader.h"
#include "platform/net/ads.h"
#include "platform/physics/physics.h"
#include "platform/store/prefs.h"
#include "platform/ui/camera.h"
#include "platform/ui/draw.h"
#include "platform/ui/text_cache.h"
#include "platform/ui/ui.h"

namespace tf {

namespace {
// One rasterizer for the whole process: fonts open once, and pictures with baked words are drawn
// once. It stays until the process ends, as the art catalogue keeps using it. A runner with text
// hands it back to the catalogue if something else took its place (pictures drawn meanwhile
// without words get their words again).
TextRasterizer* sharedText() {
    static TextRasterizer* raster = sdl::makeTextRasterizer().release();
    if (art::activeTextRasterizer() != raster) art::setTextRasterizer(raster);
    return raster;
}
}  // namespace

HeadlessRunner::HeadlessRunner(HeadlessOptions options) : options_(options) {
    Screen::resize(options.width, options.height);
    auto prefs = options.prefsFile.empty() ? Prefs::inMemory() : Prefs::open(options.prefsFile);
    engine_ = std::make_unique<Engine>(EngineOptions{options.seed, options.render}, std::move(prefs),
                                       options.text ? sharedText() : nullptr);
    engine_->setBackendConnection(options.backend);
    block_.resize(Mixer::kBlockFrames * 2);
}

// The engine is declared first and would be destroyed last; resetting it here ends it while the
// renderer and the buffers still exist.
HeadlessRunner::~HeadlessRunner() { engine_.reset(); }

void HeadlessRunner::loadScene(int index) { engine_->loader().loadNow(*engine_, index); }

long long HeadlessRunner::audioFramesMixed() const { return engine_->mixer().framesMixed(); }

void HeadlessRunner::frame() { runFrame(kFrameSeconds); }

void HeadlessRunner::stepLasting(double seconds) { runFrame(seconds); }

void HeadlessRunner::runFrame(double seconds) {
    engine_->frame(seconds, queued_, keys_);
    queued_.clear();
    keys_ = {};
    mixUpTo(seconds);
}

void HeadlessRunner::stepWith(double seconds, const std::vector<PointerInput>& pointers,
                              const KeyInput& keys) {
    engine_->frame(seconds, pointers, keys);
    mixUpTo(seconds);
}

void HeadlessRunner::mixUpTo(double frameSeconds) {
    // Frames of the fixed clock are counted, not summed, so that their audio never drifts.
    if (frameSeconds == kFrameSeconds)
        ++fixedFrames_;
    else
        otherSeconds_ += frameSeconds;
    if (!options_.mixAudio) return;
    // Keep the mixer level with the frame clock, one device block at a time.
    const long long target =
        std::llround((double(fixedFrames_) * kFrameSeconds + otherSeconds_) * kAudioRate);
    Mixer& m = engine_->mixer();
    // Whole blocks may run past the target by less than one block; later frames then mix less, so
    // the excess does not build up.
    while (m.framesMixed() < target) {
        m.mix(block_.data(), Mixer::kBlockFrames);
        if (options_.captureAudio) audio_.insert(audio_.end(), block_.begin(), block_.end());
    }
}

void HeadlessRunner::step(int frames) {
    for (int i = 0; i < frames; ++i) frame();
}

// Rounds to the nearest frame: 0.01 s is 0.6 frames and runs one, 0.005 s is 0.3 and runs none.
void HeadlessRunner::stepSeconds(double seconds) { step(int(std::llround(seconds / kFrameSeconds))); }

void HeadlessRunner::pointerDownCanvas(Vec2 c, int id) {
    queued_.push_back({id, PointerInput::Phase::Down, c});
    // A second Down for a held id is queued again but gets no second entry; the loop below just
    // updates its position.
    if (std::find(down_.begin(), down_.end(), id) == down_.end()) {
        down_.push_back(id);
        lastPos_.push_back(c);
    }
    for (std::size_t i = 0; i < down_.size(); ++i)
        if (down_[i] == id) lastPos_[i] = c;
}

void HeadlessRunner::pointerMoveCanvas(Vec2 c, int id) {
    queued_.push_back({id, PointerInput::Phase::Move, c});
    for (std::size_t i = 0; i < down_.size(); ++i)
        if (down_[i] == id) lastPos_[i] = c;
}

void HeadlessRunner::pointerDown(Vec2 w, int id) { pointerDownCanvas(Camera::worldToCanvas(w), id); }
void HeadlessRunner::pointerMove(Vec2 w, int id) { pointerMoveCanvas(Camera::worldToCanvas(w), id); }

void HeadlessRunner::pointerUp(int id) {
    // An id that is not down queues nothing. The Up event carries the last known position, and
    // returning right after the erase keeps the loop off the shifted lists.
    for (std::size_t i = 0; i < down_.size(); ++i)
        if (down_[i] == id) {
            queued_.push_back({id, PointerInput::Phase::Up, lastPos_[i]});
            down_.erase(down_.begin() + long(i));
            lastPos_.erase(lastPos_.begin() + long(i));
            return;
        }
}

void HeadlessRunner::pointerUpCanvas(Vec2 c, int id) {
    for (std::size_t i = 0; i < down_.size(); ++i)
        if (down_[i] == id) lastPos_[i] = c;
    pointerUp(id);
}

bool HeadlessRunner::pointerIsDown(int id) const {
    return std::find(down_.begin(), down_.end(), id) != down_.end();
}

void HeadlessRunner::tapWorld(Vec2 w, int id) {
    // The world point is converted once, at the press; the lift uses the same canvas point even if
    // the camera moved in between.
    pointerDown(w, id);
    step();
    pointerUp(id);
    step();
}

void HeadlessRunner::tap(const GameObject& obj, int id) {
    Vec2 canvas;
    if (auto* rt = obj.get<ui::RectTransform>()) {
        const Vec2 c = rt->rect().center();
        // Rectangles count y upwards and the canvas downwards: with a canvas height of 1000, a
        // centre at y = 200 becomes 800.
        canvas = {c.x, canvasHeight() - c.y};
    } else if (auto* col = obj.get<BoxCollider>()) {
        canvas = Camera::worldToCanvas(col->worldRect().center());
    } else {
        canvas = Camera::worldToCanvas(obj.transform.position());
    }
    // `obj` is not used from here on, so the press may destroy it.
    pointerDownCanvas(canvas, id);
    step();
    pointerUp(id);
    step();
}

void HeadlessRunner::dropFile(const std::string& path) { keys_.droppedFiles.push_back(path); }

void HeadlessRunner::typeText(const std::string& utf8, bool enter) {
    keys_.text += utf8;
    // Enter stays set once asked for: typing "ab" and then "c" with enter gives the next frame
    // "abc" and enter together.
    keys_.enter = keys_.enter || enter;
}

void HeadlessRunner::resize(int width, int height) {
    options_.width = width;
    options_.height = height;
    Screen::resize(width, height);
}

std::shared_ptr<Image> HeadlessRunner::paint() {
    if (!renderer_) renderer_ = std::make_unique<SoftwareRenderer>();
    const ScreenLayout& layout = Screen::layout();
    renderer_->setTarget(layout.viewWidth, layout.viewHeight, layout.scale());
    DrawList list;
    list.clearColor = Color{0.02f, 0.02f, 0.05f, 1};
    paintScene(engine_->scene(), list, engine_->text());
    engine_->ads().paint(list, engine_->text());
    renderer_->render(list);
    if (layout.letterboxed()) return renderer_->letterboxed(list, layout);
    return renderer_->target();
}

bool HeadlessRunner::screenshot(const std::filesystem::path& file) {
    auto img = paint();
    std::error_code ec;
    // A bare file name has no folder to create. An error here is not reported by itself; the
    // result comes from writePng.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    return writePng(*img, file);
}

}  // namespace tf
