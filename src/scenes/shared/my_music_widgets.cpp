/*
 * Builds two compound widgets, a framed input field and a block of text lines, and returns the
 * component that drives each. The labels are made first and then handed over by pointer, so they
 * have to stay alive with their parent object.
 */
#include "scenes/shared/my_music_widgets.h"

#include "progress/wrapped_text.h"
#include "scenes/shared/widgets.h"

namespace tf::my_music {

ui::InputField& inputBox(Scene& scene, GameObject* parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size,
                         std::string placeholder, int fontSize, int characterLimit) {
    ui::Image& frame = widgets::image(scene, parent, std::move(name), anchor, pos, size, "ui.panel",
                                      Color{0.75f, 0.8f, 1.f, 1});
    GameObject& f = frame.gameObject();
    // The typed text and the hint have the same size, place and alignment, 12 in from the frame's
    // sides, so one can stand where the other stood.
    ui::Text& shown = widgets::text(scene, &f, "Text", {0.5f, 0.5f}, {}, {size.x - 24, size.y - 8}, "",
                                    fontSize, Color::white());
    shown.align = ui::Text::Align::Left;
    ui::Text& hint = widgets::text(scene, &f, "Placeholder", {0.5f, 0.5f}, {}, {size.x - 24, size.y - 8},
                                   std::move(placeholder), fontSize, Color::hex(0xDCE6FF));
    hint.align = ui::Text::Align::Left;
    auto& field = f.add<ui::InputField>();
    field.textComponent = &shown;
    field.placeholder = &hint;
    field.characterLimit = characterLimit;
    return field;
}

WrappedText& wrappedText(Scene& scene, GameObject* parent, std::string name, float top, float width,
                         int lines, int fontSize, Color color, int charsPerLine) {
    GameObject& holder = ui::rectObject(scene, std::move(name), parent, {0.5f, 1}, {0, top}, {width, 10});
    auto& wrapped = holder.add<WrappedText>();
    wrapped.charsPerLine = charsPerLine;
    // A line takes 1.3 times the font size: size 20 gives a step of 26, with lines at 0, -26 and
    // -52. They are pushed from the top down, which is their reading order.
    const float step = float(fontSize) * 1.3f;
    for (int i = 0; i < lines; ++i)
        wrapped.lines.push_back(&widgets::text(scene, &holder, "Line " + std::to_string(i), {0.5f, 1},
                                               {0, -step * float(i)}, {width, step}, "", fontSize, color));
    return wrapped;
}

}  // namespace tf::my_music
