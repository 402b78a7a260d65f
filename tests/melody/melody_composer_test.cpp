// The composer through the menu's note buttons: rows numbered "1.", "2.", ..., the melody list
// of semitone numbers on save, the empty-melody warning and the tutorial's third step.
#include "melody/nota_olusturmali_menu_controller.h"
#include "progress/warning_panel_controller.h"
#include "support/melody_test_support.h"

namespace tf::test {
namespace {

// Taps the composer's note, Delete and Save buttons and checks the row labels, the saved list and
// the panel that opens. Notes go in as 1 to 7, from Do to Si, and come out as semitone numbers
// with Do as 1. Rows have to be composed before the save, since the list is read back only after
// it.
class MelodyComposer : public MelodyTest {};

TEST_F(MelodyComposer, DoMiSiSavesSemitonesAndNumbersTheRows) {
    openMenu();
    composeAndSave({1, 3, 7});
    // Mi lies four semitones above Do and Si eleven, hence 1 + 4 = 5 and 1 + 11 = 12.
    EXPECT_EQ(melody(), (std::vector<std::int32_t>{1, 5, 12}));
    EXPECT_EQ(rowLabels(), (std::vector<std::string>{"1.", "2.", "3."}));
    EXPECT_TRUE(shown("Select Game Mode"));
    EXPECT_FALSE(object("Back Button").get<ui::Button>()->interactable());
    tap("Select Game Mode/Back");
    tap("Save Button");
    // A save that added to the list would leave six numbers here.
    EXPECT_EQ(melody(), (std::vector<std::int32_t>{1, 5, 12})) << "a second save rebuilds the list";
}

TEST_F(MelodyComposer, EverySemitoneNumber) {
    openMenu();
    composeAndSave({1, 2, 3, 4, 5, 6, 7});
    // The numbers rise by two except from Mi to Fa, 5 to 6, which are one semitone apart.
    EXPECT_EQ(melody(), (std::vector<std::int32_t>{1, 3, 5, 6, 8, 10, 12}));
}

TEST_F(MelodyComposer, DeletingTheLastRowCountsBack) {
    openMenu();
    compose({1, 2, 3});
    tap("Delete Button");
    runner().step();
    compose({4});
    EXPECT_EQ(rowLabels(), (std::vector<std::string>{"1.", "2.", "3."}));
    tap("Save Button");
    // Mi, which would be 5, went with the deleted row, and Fa stands third as 6.
    EXPECT_EQ(melody(), (std::vector<std::int32_t>{1, 3, 6}));
}

TEST_F(MelodyComposer, RestsMakeAValidMelodyOfZeros) {
    openMenu();
    compose({2, 6});
    // Only toggles that are on are tapped, as a tap on one that is off would switch it on.
    for (GameObject* row : rows())
        for (const char* note : {"Re", "La"})
            if (isOn(*row, note)) runner().tap(toggleOf(*row, note));
    tap("Save Button");
    EXPECT_EQ(melody(), (std::vector<std::int32_t>{0, 0}));
    EXPECT_TRUE(shown("Select Game Mode"));
}

TEST_F(MelodyComposer, SavingNoRowsWarnsAndOpensNothing) {
    openMenu();
    // Values left over from before, so that the empty melody below proves they were cleared.
    NotesMenuSpawnControls::createUserNota = {5, 5};
    compose({});
    tap("Delete Button");  // nothing to delete: only the sound
    tap("Save Button");
    EXPECT_TRUE(melody().empty());
    EXPECT_EQ(WarningPanelController::warningId, 6);
    EXPECT_TRUE(shown("Warning Panel"));
    EXPECT_FALSE(shown("Select Game Mode"));
}

TEST_F(MelodyComposer, ANumberOutsideTheNotesAddsARowWithNothingOn) {
    openMenu();
    compose({4});
    object("Composer").get<NotesMenuSpawnControls>()->AddNote(9);
    runner().step();
    const auto list = rows();
    ASSERT_EQ(list.size(), 2u);
    for (const char* note : {"Do", "Re", "Mi", "Fa", "Sol", "La", "Si"}) EXPECT_FALSE(isOn(*list[1], note));
    EXPECT_EQ(list[1]->child(0)->get<ui::Text>()->text, "2.");
    tap("Save Button");
    // Fa is 6, and the second row repeats it although none of its toggles is on; the rows switched
    // off by hand in the test of rests save 0 instead.
    EXPECT_EQ(melody(), (std::vector<std::int32_t>{6, 6})) << "the row keeps the template's last note";
}

TEST_F(MelodyComposer, TheTutorialRunsItsThreeStepsOnce) {
    launch(kMelodyMenuScene);
    EXPECT_TRUE(shown("Tutorial Main"));
    EXPECT_TRUE(shown("Tutorial T1"));
    tap("Tutorial T1/Got It");
    EXPECT_FALSE(shown("Tutorial Main"));
    EXPECT_EQ(store().getInt(keys::T1), 1);

    tap("Instrument 0");
    EXPECT_TRUE(shown("Tutorial T2"));
    EXPECT_FALSE(shown("Tutorial T1"));
    tap("Tutorial T2/Got It");

    compose({1});
    EXPECT_FALSE(store().hasKey(keys::T3));
    tap("Save Button");
    EXPECT_TRUE(shown("Tutorial T3"));
    // The keys are already set while the third step is still showing, before its button is tapped.
    for (const char* key : {keys::T1, keys::T2, keys::T3, keys::oyun2menu})
        EXPECT_EQ(store().getInt(key), 1) << key;
    tap("Tutorial T3/Got It");
    tap("Select Game Mode/Back");
    tap("Save Button");
    EXPECT_FALSE(shown("Tutorial Main"));
    EXPECT_TRUE(shown("Select Game Mode"));
}

}  // namespace
}  // namespace tf::test
