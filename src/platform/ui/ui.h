#pragma once
// The UI toolkit: rectangles laid out in canvas pixels, pictures and labels, and the controls
// that scenes bind to handlers (buttons, toggles, sliders, scroll bars, text input).
#include <string>

#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/ui/image.h"

namespace tf {
struct PointerEvent;
}

namespace tf::ui {

// Layout in canvas pixels with y up and the origin at the canvas's lower left corner. A rectangle
// sits in its parent's rectangle by anchors (fractions of the parent), an offset of its pivot and
// a size, as designers know it.
class RectTransform : public ComponentOf<RectTransform> {
public:
    DrawRole drawRole() const override { return DrawRole::RectTransform; }
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};

    Rect rect() const;  // in canvas pixels, y up
    // The same, with the parent's rectangle (the rect() of the parent's RectTransform) known.
    Rect rectIn(const Rect& parentRect) const;
    Vec2 size() const { return rect().w > 0 ? Vec2{rect().w, rect().h} : sizeDelta; }
    RectTransform* parentRect() const;

    // Convenience for layouts: a fixed-size box centred at `pos` relative to an anchor.
    RectTransform& place(Vec2 anchor, Vec2 pos, Vec2 size) {
        anchorMin = anchorMax = anchor;
        anchoredPosition = pos;
        sizeDelta = size;
        return *this;
    }
    // From the parent's left edge to its right, keeping its height and vertical place.
    RectTransform& spanWidth() {
        anchorMin.x = 0;
        anchorMax.x = 1;
        anchoredPosition.x = 0;
        sizeDelta.x = 0;
        return *this;
    }
    // Fills the parent, inset by `margin` pixels on every side.
    RectTransform& stretch(float margin = 0) {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        anchoredPosition = {0, 0};
        sizeDelta = {-2 * margin, -2 * margin};
        return *this;
    }

private:
    bool placedInWorld(Rect& r) const;
    Rect inside(const Rect& parent) const;
};

// Keeps a world object under a point of the screen: `offset` canvas pixels (y down) from an
// `anchor` of the canvas (0 to 1 from the top left), placed again when the screen changes shape.
// For world effects that start at a UI element.
class ScreenPointAnchor : public ComponentOf<ScreenPointAnchor> {
public:
    Vec2 anchor{0, 0};
    Vec2 offset;
    void awake() override { place(); }
    void onScreenResized() override { place(); }
    void place();
};

// The root of a UI tree. Overlay canvases cover the screen; a world-space canvas is centred at its
// object's world position (for labels that follow tiles).
class Canvas : public ComponentOf<Canvas> {
public:
    DrawRole drawRole() const override { return DrawRole::Canvas; }
    int sortingOrder = 0;
    bool worldSpace = false;
    Vec2 worldSize{100, 100};  // canvas pixels, for world-space canvases
};

// Clips the drawing and the pointer hits of its children to its rectangle.
class Mask : public ComponentOf<Mask> {
public:
    DrawRole drawRole() const override { return DrawRole::Mask; }
};

class Graphic : public Component {
public:
    Color color;
    bool raycastTarget = true;
};

template <class D>
class GraphicOf : public Graphic {
protected:
    GraphicOf() { declareHooks<D>(); }

public:
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<D>(static_cast<const D&>(*this));
    }
};

class Image : public GraphicOf<Image> {
public:
    DrawRole drawRole() const override { return DrawRole::UiImage; }
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical };
    SpritePtr sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;  // 0..1 (values above 1 draw full)
    bool preserveAspect = false;
};

class Text : public GraphicOf<Text> {
public:
    DrawRole drawRole() const override { return DrawRole::UiText; }
    enum class Align { Left, Center, Right };
    std::string text;
    int fontSize = 28;
    bool bold = false;
    Align align = Align::Center;
    Color shadow{0, 0, 0, 0};  // a soft drop shadow when alpha > 0
    bool wrap = false;         // break into lines at spaces to fit the box's width
    bool caret = false;        // draw a text cursor after the text (set by a focused InputField)
    Text() { raycastTarget = false; }
};

// Visual response shared by the controls: the target picture is tinted by state.
struct ControlTint {
    Image* target = nullptr;
    Color normal{1, 1, 1, 1};
    Color pressed{0.8f, 0.8f, 0.8f, 1};
    Color disabled{0.55f, 0.55f, 0.6f, 0.7f};
};

class Button : public ComponentOf<Button> {
public:
    Event<> onClick;
    ControlTint tint;
    bool interactable() const { return interactable_; }
    void setInteractable(bool on);
    // What a click does, for a key that stands for the button: nothing while it is hidden or not
    // interactable. Returns whether it was pressed.
    bool press();

    unsigned pointerEvents() const override;
    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    void onPointerClick(const PointerEvent&) override;
    void onEnable() override { applyTint(); }
    void remap(const CloneMap& m) override {
        onClick.remap(m);
        m(tint.target);
    }

private:
    void applyTint();
    bool interactable_ = true;
    bool pressed_ = false;
};

// An on/off switch. Its value-changed event fires only when the value really changes, also when
// the change comes from inside another value-changed handler.
class Toggle : public ComponentOf<Toggle> {
public:
    Event<bool> onValueChanged;
    Graphic* graphic = nullptr;  // shown while on
    ControlTint tint;
    bool interactable = true;

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);

    unsigned pointerEvents() const override;
    void onPointerClick(const PointerEvent&) override;
    void onEnable() override { showGraphic(); }
    void remap(const CloneMap& m) override {
        onValueChanged.remap(m);
        m(graphic);
        m(tint.target);
    }

private:
    void showGraphic();
    bool isOn_ = false;
};

class Slider : public ComponentOf<Slider> {
public:
    Event<float> onValueChanged;
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    RectTransform* fillRect = nullptr;    // stretched from the left to the value
    RectTransform* handleRect = nullptr;  // moved to the value
    bool interactable = true;

    float value() const { return value_; }
    void setValue(float v);

    unsigned pointerEvents() const override;
    void onPointerDown(const PointerEvent& e) override;
    void onPointerDrag(const PointerEvent& e) override;
    void onEnable() override { layout(); }
    void remap(const CloneMap& m) override {
        onValueChanged.remap(m);
        m(fillRect);
        m(handleRect);
    }

private:
    void fromPointer(const PointerEvent& e);
    void layout();
    float value_ = 0;
};

// A vertical scroll bar: value 1 at the top, 0 at the bottom.
class Scrollbar : public ComponentOf<Scrollbar> {
public:
    Event<float> onValueChanged;
    RectTransform* handleRect = nullptr;
    float size = 0.2f;  // the handle's share of the track

    float value() const { return value_; }
    void setValue(float v);
    void setValueWithoutNotify(float v);

    unsigned pointerEvents() const override;
    void onPointerDown(const PointerEvent& e) override;
    void onPointerDrag(const PointerEvent& e) override;
    void onPointerScroll(const PointerEvent& e) override;
    void update() override { layout(); }
    void remap(const CloneMap& m) override {
        onValueChanged.remap(m);
        m(handleRect);
    }

private:
    void layout();
    float value_ = 1;
};

// Scrolls a content rectangle inside a masked viewport, by dragging or by its scroll bar.
class ScrollRect : public ComponentOf<ScrollRect> {
public:
    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;
    Scrollbar* verticalScrollbar = nullptr;

    float verticalNormalizedPosition() const;  // 1 = top, 0 = bottom
    void setVerticalNormalizedPosition(float v);

    // Canvas pixels one line of the mouse wheel moves the content: about one row of a list.
    static constexpr float kPixelsPerWheelLine = 80;

    unsigned pointerEvents() const override;
    void onPointerDrag(const PointerEvent& e) override;
    void onPointerScroll(const PointerEvent& e) override;
    void start() override;
    void update() override;
    void remap(const CloneMap& m) override {
        m(content);
        m(viewport);
        m(verticalScrollbar);
    }

private:
    float overflow() const;
    float offset_ = 0;  // pixels scrolled down from the top
};

// Stacks the active children from the top with fixed spacing, and grows its own height to fit.
class VerticalLayout : public ComponentOf<VerticalLayout> {
public:
    float spacing = 8;
    float padding = 8;
    float childHeight = 0;  // 0 keeps each child's own height
    void update() override { layout(); }
    void layout();
};

class InputField : public ComponentOf<InputField> {
public:
    Event<const std::string&> onEndEdit;
    Text* textComponent = nullptr;
    Text* placeholder = nullptr;
    int characterLimit = 24;  // in characters; 0 for none

    const std::string& text() const { return text_; }
    void setText(std::string t);
    bool focused() const { return focused_; }
    void setFocused(bool f);
    void type(const std::string& utf8, bool backspace, bool enter);

    unsigned pointerEvents() const override;
    void onPointerClick(const PointerEvent&) override;
    void update() override;
    void remap(const CloneMap& m) override {
        onEndEdit.remap(m);
        m(textComponent);
        m(placeholder);
    }

private:
    std::string text_;
    bool focused_ = false;
};

// Builders used by scene code: an object with a rectangle, and the common widgets on it.
GameObject& rectObject(Scene& scene, std::string name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size);

}  // namespace tf::ui
