// The note picker on real note rows: one toggle on per row, and the nested value-changed walk,
// including the freshly copied row whose earlier toggle is undone on the first try.
#include "melody/nota_secim.h"
#include "support/melody_test_support.h"

namespace tf::test {
namespace {

using Nota = NotaSecim::Nota;

TEST(MelodyPicker, TagToNotaReadsTheNoteNamesExactly) {
    const struct {
        const char* tag;
        Nota nota;
    } cases[] = {
        {"Nil", Nota::Nil}, {"Do", Nota::Do},  {"Re", Nota::Re},       {"Mi", Nota::Mi}, {"Fa", Nota::Fa},
        {"Sol", Nota::Sol}, {"La", Nota::La},  {"Si", Nota::Si},       {"", Nota::Do},   {"do", Nota::Do},
        {"SOL", Nota::Do},  {"Si ", Nota::Do}, {"Untagged", Nota::Do},
    };
    for (const auto& c : cases) EXPECT_EQ(NotaSecim::TagToNota(c.tag), c.nota) << "'" << c.tag << "'";
}

class MelodyPickerRows : public MelodyTest {};

TEST_F(MelodyPickerRows, TogglesOfAFreshRowFollowTheWalk) {
    const char* const none = nullptr;
    const struct {
        const char* what;
        int added;  // the note button that made the row
        std::vector<const char*> taps;
        const char* onAfter;  // the one toggle on afterwards, or none
        Nota nota;
    } cases[] = {
        {"an earlier note on a fresh row is undone", 3, {"Do"}, "Mi", Nota::Mi},
        {"the earlier note is taken on the second try", 3, {"Do", "Do"}, "Do", Nota::Do},
        {"a later note on a fresh row is taken at once", 3, {"Si"}, "Si", Nota::Si},
        {"hopping along the row keeps one note", 2, {"Sol", "Do", "La"}, "La", Nota::La},
        {"unticking the only note makes a rest", 3, {"Mi"}, none, Nota::Nil},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetClassWide();
        openMenu();
        compose({c.added});
        GameObject& row = *rows().at(0);
        for (const char* note : c.taps) runner().tap(toggleOf(row, note));
        int on = 0;
        for (const char* note : {"Do", "Re", "Mi", "Fa", "Sol", "La", "Si"}) on += isOn(row, note);
        EXPECT_EQ(on, c.onAfter ? 1 : 0);
        if (c.onAfter) {
            EXPECT_TRUE(isOn(row, c.onAfter));
        }
        EXPECT_EQ(row.get<NotaSecim>()->secilenNota, c.nota);
    }
}

// The walk switches the previous note off through its toggle, so whatever listens to that toggle
// hears of it, the row's own walk included (it runs again, nested, inside the first).
TEST_F(MelodyPickerRows, SwitchingNotesTellsThePreviousToggle) {
    openMenu();
    compose({5});
    GameObject& row = *rows().at(0);
    runner().tap(toggleOf(row, "La"));
    std::vector<bool> heard;
    toggleOf(row, "La").get<ui::Toggle>()->onValueChanged.addListener([&](bool on) { heard.push_back(on); });
    runner().tap(toggleOf(row, "Re"));
    EXPECT_EQ(heard, std::vector<bool>{false});
    EXPECT_TRUE(isOn(row, "Re"));
    EXPECT_FALSE(isOn(row, "Sol"));
    EXPECT_EQ(row.get<NotaSecim>()->lastSelect, &toggleOf(row, "Re"));
}

TEST_F(MelodyPickerRows, ClearingTheTemplateLeavesEveryRowItsOwnNote) {
    openMenu();
    compose({1, 5, 7});
    const auto list = rows();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(isOn(*list[0], "Do"));
    EXPECT_TRUE(isOn(*list[1], "Sol"));
    EXPECT_TRUE(isOn(*list[2], "Si"));
    GameObject* tmpl = scene().findTemplate("Note Row");
    ASSERT_NE(tmpl, nullptr);
    for (int i = 1; i < tmpl->childCount(); ++i) EXPECT_FALSE(tmpl->child(i)->get<ui::Toggle>()->isOn());
    EXPECT_EQ(tmpl->get<NotaSecim>()->lastSelect, nullptr) << "a copy must start with no last selection";
}

}  // namespace
}  // namespace tf::test
