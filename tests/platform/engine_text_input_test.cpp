// A text field takes the keys once tapped: whole UTF-8 characters, a limit counted in characters,
// control characters dropped, backspace taking one whole character; the label always holds
// exactly the typed text, the cursor only drawn after it.
#include <gtest/gtest.h>

#include "platform/ui/ui.h"
#include "support/engine_test_support.h"

namespace tf::test {
namespace {

class TextInputTest : public EngineTest {
protected:
    TextInputTest() {
        GameObject& canvas = scene().create("canvas");
        canvas.add<ui::Canvas>();
        GameObject& o = ui::rectObject(scene(), "field", &canvas, {0.5f, 0.5f}, {0, 0}, {300, 80});
        o.add<ui::Image>();  // what a tap hits
        field = &o.add<ui::InputField>();
        label = &ui::rectObject(scene(), "text", &o, {0.5f, 0.5f}, {}, {300, 80}).add<ui::Text>();
        field->textComponent = label;
    }
    void tapAt(Vec2 canvas) {
        engine().frame(kFrame, {{0, PointerInput::Phase::Down, canvas}});
        engine().frame(kFrame, {{0, PointerInput::Phase::Up, canvas}});
    }
    void keys(const std::string& text, bool backspace = false) {
        KeyInput k;
        k.text = text;
        k.backspace = backspace;
        engine().frame(kFrame, {}, k);
    }
    ui::InputField* field = nullptr;
    ui::Text* label = nullptr;
};

TEST_F(TextInputTest, TypedCharactersStayWholeAndTheLabelHoldsOnlyThemOnceEntryEnds) {
    keys("ignored");
    EXPECT_EQ(field->text(), "") << "no keys before the field is tapped";
    tapAt({270, 480});
    ASSERT_TRUE(field->focused());
    keys("Zo\xC3\xAB\x07\x7F \xC3\x87");  // "Zoë", a bell, DEL, " Ç"
    EXPECT_EQ(field->text(), "Zoë Ç");
    EXPECT_EQ(label->text, "Zoë Ç") << "the cursor is drawn, never typed into the label";
    EXPECT_TRUE(label->caret);
    keys("", true);
    EXPECT_EQ(field->text(), "Zoë ");
    tapAt({20, 20});
    EXPECT_FALSE(field->focused());
    EXPECT_EQ(label->text, "Zoë ");
    EXPECT_FALSE(label->caret);
}

TEST_F(TextInputTest, TheCharacterLimitCountsCharactersNotBytes) {
    field->characterLimit = 4;
    tapAt({270, 480});
    keys("Çağrı Ç");
    EXPECT_EQ(field->text(), "Çağr");
    field->characterLimit = 0;
    keys(std::string(300, 'x'));
    EXPECT_EQ(field->text().size(), std::string("Çağr").size() + 300) << "0 sets no limit";
}

}  // namespace
}  // namespace tf::test
