/*
 * Computes UI rectangles from anchors and turns pointer and text input into the state of the
 * controls. Rectangles are worked out on demand by walking up the parents, with y up, while the
 * camera's canvas points have y down and are flipped on the way in. A control stores its new value
 * first, then shows it through anchors or colours, and tells its listeners where the change calls
 * for it. Setters named WithoutNotify skip that last step, which lets a scroll view and its bar
 * update each other without a loop.
 */
#include "platform/ui/ui.h"

#include <algorithm>

#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/ui/camera.h"

namespace tf::ui {

// ---- layout ---------------------------------------------------------------------------------

RectTransform* RectTransform::parentRect() const {
    GameObject* p = gameObject().parent();
    return p ? p->getByRole<RectTransform>(DrawRole::RectTransform) : nullptr;
}

// A world-space canvas sits where its object is in the world, at its own size.
bool RectTransform::placedInWorld(Rect& r) const {
    auto* c = gameObject().getByRole<Canvas>(DrawRole::Canvas);
    if (!c || !c->worldSpace) return false;
    const Vec2 at = Camera::worldToCanvas(transform().position());
    // Flips y from down to up: on a canvas 960 high, a point 100 below the top lands at 860.
    r = Rect::centered({at.x, canvasHeight() - at.y}, c->worldSize);
    return true;
}

Rect RectTransform::inside(const Rect& parent) const {
    // The anchors give a share of the parent and sizeDelta is added to it: anchors 0 to 1 in a
    // parent 540 wide with a sizeDelta of -20 give 520.
    const Vec2 size{(anchorMax.x - anchorMin.x) * parent.w + sizeDelta.x,
                    (anchorMax.y - anchorMin.y) * parent.h + sizeDelta.y};
    // The pivot's reference point lies between the anchors in proportion to the pivot. In that
    // example a pivot of 0.5 sits at 270, so the left edge is at 270 - 260 = 10.
    const Vec2 pivotAt{parent.x + lerp(anchorMin.x, anchorMax.x, pivot.x) * parent.w + anchoredPosition.x,
                       parent.y + lerp(anchorMin.y, anchorMax.y, pivot.y) * parent.h + anchoredPosition.y};
    return {pivotAt.x - pivot.x * size.x, pivotAt.y - pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::rect() const {
    Rect r;
    if (placedInWorld(r)) return r;
    // The whole canvas serves as the parent when the direct parent has neither a RectTransform nor
    // a world-space canvas; objects further up are not searched.
    Rect parent{0, 0, canvasWidth(), canvasHeight()};
    if (GameObject* p = gameObject().parent()) {
        if (auto* prt = p->getByRole<RectTransform>(DrawRole::RectTransform))
            parent = prt->rect();
        else if (auto* pc = p->getByRole<Canvas>(DrawRole::Canvas); pc && pc->worldSpace) {
            const Vec2 at = Camera::worldToCanvas(p->transform.position());
            parent = Rect::centered({at.x, canvasHeight() - at.y}, pc->worldSize);
        }
    }
    return inside(parent);
}

Rect RectTransform::rectIn(const Rect& parentRect) const {
    Rect r;
    // A world-space canvas ignores the rectangle passed in, just as rect() ignores its parent.
    if (placedInWorld(r)) return r;
    return inside(parentRect);
}

void ScreenPointAnchor::place() {
    // Measured from the top left: anchor {0.5, 0} with offset {0, 80} on a canvas 540 wide is the
    // point {270, 80}.
    transform().setPosition(
        Camera::canvasToWorld({anchor.x * canvasWidth() + offset.x, anchor.y * canvasHeight() + offset.y}));
}

GameObject& rectObject(Scene& scene, std::string name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject& o = scene.create(std::move(name), parent);
    o.add<RectTransform>().place(anchor, pos, size);
    return o;
}

// ---- button ---------------------------------------------------------------------------------

unsigned Button::pointerEvents() const { return kPointerDown | kPointerUp | kPointerClick; }

void Button::setInteractable(bool on) {
    interactable_ = on;
    applyTint();
}

void Button::applyTint() {
    if (!tint.target) return;
    // Disabled outranks pressed. pressed_ is tracked even while the button is disabled, so
    // enabling it under a held pointer shows the pressed tint.
    tint.target->color = !interactable_ ? tint.disabled : pressed_ ? tint.pressed : tint.normal;
}

void Button::onPointerDown(const PointerEvent&) {
    pressed_ = true;
    applyTint();
}
void Button::onPointerUp(const PointerEvent&) {
    pressed_ = false;
    applyTint();
}
void Button::onPointerClick(const PointerEvent&) {
    if (interactable_ && isActiveAndEnabled()) onClick.invoke();
}

bool Button::press() {
    if (!interactable_ || !isActiveAndEnabled()) return false;
    onClick.invoke();
    return true;
}

// ---- toggle ---------------------------------------------------------------------------------

unsigned Toggle::pointerEvents() const { return kPointerClick; }

void Toggle::showGraphic() {
    // Only alpha is changed, so the graphic keeps its hue, but any other alpha given to it is
    // overwritten.
    if (graphic) graphic->color.a = isOn_ ? 1.f : 0.f;
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn_ = on;
    showGraphic();
}

void Toggle::setIsOn(bool on) {
    if (isOn_ == on) return;
    // The value is stored before the event fires, so a handler that sets the same value again
    // stops at the check above instead of recursing.
    setIsOnWithoutNotify(on);
    onValueChanged.invoke(on);
}

void Toggle::onPointerClick(const PointerEvent&) {
    if (interactable && isActiveAndEnabled()) setIsOn(!isOn_);
}

// ---- slider ---------------------------------------------------------------------------------

unsigned Slider::pointerEvents() const { return kPointerDown | kPointerDrag; }

void Slider::setValue(float v) {
    // Needs minValue <= maxValue, as std::clamp requires.
    v = std::clamp(v, minValue, maxValue);
    if (wholeNumbers) v = float(int(v + 0.5f));
    // A drag that leaves the value where it was ends here, with no layout and no event.
    if (v == value_) return;
    value_ = v;
    layout();
    onValueChanged.invoke(value_);
}

void Slider::fromPointer(const PointerEvent& e) {
    if (!interactable) return;
    auto* rt = gameObject().get<RectTransform>();
    if (!rt) return;
    const Rect r = rt->rect();
    // A pointer at x = 150 on a slider that starts at 100 and is 200 wide gives 0.25. A slider
    // without width gives 0, which avoids dividing by zero.
    const float t = r.w > 0 ? std::clamp((e.uiPos.x - r.x) / r.w, 0.f, 1.f) : 0;
    setValue(minValue + (maxValue - minValue) * t);
}

void Slider::onPointerDown(const PointerEvent& e) { fromPointer(e); }
void Slider::onPointerDrag(const PointerEvent& e) { fromPointer(e); }

void Slider::layout() {
    // An empty range puts the fill and handle at the left end instead of dividing by zero.
    const float t = maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0;
    if (fillRect) {
        fillRect->anchorMin = {0, 0};
        // The fill's width comes from its anchors alone, so it follows the parent's size without
        // another layout.
        fillRect->anchorMax = {t, 1};
        fillRect->pivot = {0, 0.5f};
        fillRect->anchoredPosition = {0, 0};
        fillRect->sizeDelta = {0, 0};
    }
    if (handleRect) {
        handleRect->anchorMin = handleRect->anchorMax = {t, 0.5f};
        handleRect->anchoredPosition = {0, 0};
    }
}

// ---- scroll bar -------------------------------------------------------------------------------

unsigned Scrollbar::pointerEvents() const { return kPointerDown | kPointerDrag | kPointerScroll; }

// Stores the value only; the handle moves at the next update().
void Scrollbar::setValueWithoutNotify(float v) { value_ = std::clamp(v, 0.f, 1.f); }

void Scrollbar::setValue(float v) {
    v = std::clamp(v, 0.f, 1.f);
    if (v == value_) return;
    value_ = v;
    onValueChanged.invoke(value_);
}

void Scrollbar::onPointerDown(const PointerEvent& e) { onPointerDrag(e); }

// The bar does not know how long its list is; a line of the wheel is a quarter of what shows.
void Scrollbar::onPointerScroll(const PointerEvent& e) {
    setValue(value_ + e.scrollLines * std::clamp(size, 0.05f, 1.f) / 4);
}

void Scrollbar::onPointerDrag(const PointerEvent& e) {
    auto* rt = gameObject().get<RectTransform>();
    if (!rt) return;
    const Rect r = rt->rect();
    const float handle = r.h * size;
    // Centres the handle on the pointer: on a track of 200 with size 0.2 the handle is 40 and the
    // travel 160, so a pointer 100 above the bottom gives 80 / 160 = 0.5. The minimum of 1 avoids
    // dividing by zero when the handle fills the track.
    const float travel = std::max(1.f, r.h - handle);
    setValue((e.uiPos.y - r.y - handle / 2) / travel);
}

void Scrollbar::layout() {
    if (!handleRect) return;
    // Keeps the handle at least a twentieth of the track, however long the list is.
    const float s = std::clamp(size, 0.05f, 1.f);
    // With size 0.2, value 1 spans 0.8 to 1 of the track and value 0 spans 0 to 0.2.
    handleRect->anchorMin = {0, value_ * (1 - s)};
    handleRect->anchorMax = {1, value_ * (1 - s) + s};
    handleRect->anchoredPosition = {0, 0};
    handleRect->sizeDelta = {0, 0};
}

// ---- scroll view ------------------------------------------------------------------------------

unsigned ScrollRect::pointerEvents() const { return kPointerDrag | kPointerScroll; }

float ScrollRect::overflow() const {
    if (!content || !viewport) return 0;
    // Zero when the content fits, which pins offset_ to the top wherever it is clamped against
    // this.
    return std::max(0.f, content->size().y - viewport->rect().h);
}

float ScrollRect::verticalNormalizedPosition() const {
    const float o = overflow();
    return o > 0 ? 1 - offset_ / o : 1;
}

void ScrollRect::setVerticalNormalizedPosition(float v) {
    // The offset runs opposite to the normalized position: with an overflow of 400, v = 0.25 gives
    // 300 pixels down from the top.
    offset_ = (1 - std::clamp(v, 0.f, 1.f)) * overflow();
}

void ScrollRect::start() {
    if (verticalScrollbar)
        verticalScrollbar->onValueChanged.addListener([this](float v) { setVerticalNormalizedPosition(v); });
}

void ScrollRect::onPointerDrag(const PointerEvent& e) {
    offset_ = std::clamp(offset_ + e.delta.y, 0.f, overflow());
}

void ScrollRect::onPointerScroll(const PointerEvent& e) {
    // Positive lines scroll towards the top, the same direction as on the bar.
    offset_ = std::clamp(offset_ - e.scrollLines * kPixelsPerWheelLine, 0.f, overflow());
}

// The content hangs from the top of the viewport and moves up as the view scrolls down.
void ScrollRect::update() {
    if (!content || !viewport) return;
    // The content or the viewport may have changed size since the last frame, so the offset is
    // clamped again before it is used.
    offset_ = std::clamp(offset_, 0.f, overflow());
    content->anchorMin = content->anchorMax = {0.5f, 1};
    content->pivot = {0.5f, 1};
    content->anchoredPosition = {0, offset_};
    if (verticalScrollbar) {
        const float total = content->size().y;
        verticalScrollbar->size = total > 0 ? std::min(1.f, viewport->rect().h / total) : 1;
        // Must not notify: the listener added in start() would write the position straight back
        // into offset_.
        verticalScrollbar->setValueWithoutNotify(verticalNormalizedPosition());
    }
}

// ---- vertical layout --------------------------------------------------------------------------

void VerticalLayout::layout() {
    auto* rt = gameObject().get<RectTransform>();
    if (!rt) return;
    float y = padding;
    for (int i = 0; i < gameObject().childCount(); ++i) {
        GameObject* c = gameObject().child(i);
        // Hidden and destroyed children take up no room, so the ones below them move up.
        if (!c->activeSelf() || c->destroyed()) continue;
        auto* crt = c->get<RectTransform>();
        if (!crt) continue;
        const float h = childHeight > 0 ? childHeight : crt->sizeDelta.y;
        crt->anchorMin = crt->anchorMax = {0.5f, 1};
        crt->pivot = {0.5f, 1};
        // Negative because y points up while the stack grows downwards.
        crt->anchoredPosition = {0, -y};
        crt->sizeDelta.y = h;
        y += h + spacing;
    }
    // Takes off the spacing added after the last child: two children of 100 with spacing and
    // padding of 8 leave y at 224, and 224 - 8 + 8 = 224 is 8 + 100 + 8 + 100 + 8.
    rt->sizeDelta.y = y - spacing + padding;
}

// ---- text input -------------------------------------------------------------------------------

unsigned InputField::pointerEvents() const { return kPointerClick; }

void InputField::onPointerClick(const PointerEvent&) { setFocused(true); }

void InputField::setText(std::string t) {
    // Replaces the text as given; characterLimit is applied in type() only, and onEndEdit does not
    // fire.
    text_ = std::move(t);
    update();
}

void InputField::setFocused(bool f) {
    focused_ = f;
    update();
}

namespace {
std::size_t codePoints(const std::string& s) {
    std::size_t n = 0;
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter
    // counts once.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}
}  // namespace

// Applies backspace first, then the new text, then enter, so one call may carry all three. Focus
// is not checked here; that is up to the caller.
void InputField::type(const std::string& utf8, bool backspace, bool enter) {
    if (backspace && !text_.empty()) {
        // Remove one whole UTF-8 character.
        std::size_t i = text_.size() - 1;
        while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
        text_.erase(i);
    }
    // Whole characters only: a limit never cuts one in half, and control characters are dropped.
    std::size_t count = codePoints(text_);
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t len = 1;
        while (i + len < utf8.size() && (static_cast<unsigned char>(utf8[i + len]) & 0xC0) == 0x80) ++len;
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // Text already in the field counts too: with a limit of 24 and 23 characters present, one
        // more is taken and the rest is dropped.
        if (characterLimit > 0 && count >= std::size_t(characterLimit)) break;
        if (lead >= 0x20 && lead != 0x7F) {
            text_.append(utf8, i, len);
            ++count;
        }
        i += len;
    }
    update();
    if (enter) {
        // Focus is released and the label refreshed before the event, so a handler sees the
        // finished state and may focus the field again.
        focused_ = false;
        update();
        onEndEdit.invoke(text_);
    }
}

void InputField::update() {
    if (textComponent) {
        textComponent->text = text_;
        textComponent->caret = focused_;
    }
    // The placeholder shows at half alpha only while the field is empty and unfocused.
    if (placeholder) placeholder->color.a = text_.empty() && !focused_ ? 0.5f : 0.f;
}

}  // namespace tf::ui
