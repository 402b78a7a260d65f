// The saved melodies through the menu's panels: three slots and the last record in the store's
// format, and stored counts that a damaged or edited store may hold.
#include <chrono>
#include <climits>

#include "melody/note_list_controller.h"
#include "platform/core/log.h"
#include "progress/warning_panel_controller.h"
#include "support/melody_test_support.h"

namespace tf::test {
namespace {

// These helpers work through the same buttons a player uses, so the store's keys are written by
// the menu's own code. The tests then read those keys directly, which fixes the stored format as
// well as the behaviour.
class MelodyLists : public MelodyTest {
protected:
    void keepInSlot(int slot) {
        tap("Keep In Slot");
        tap("Save Slot " + std::to_string(slot));
    }
    void clearRows() {
        // Each tap is followed by a frame so that the removal has taken effect before the rows are
        // counted again. The loop ends only when no row is left.
        while (!rows().empty()) {
            tap("Delete Button");
            runner().step();
        }
    }
    void loadSlot(int slot) {
        tap("My Melodies Button");
        tap("Load Slot " + std::to_string(slot));
    }
};

TEST_F(MelodyLists, ALaterShorterMelodyReplacesTheCountAndLeavesOldNotes) {
    openMenu();
    composeAndSave({1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5});
    keepInSlot(1);
    EXPECT_EQ(store().getInt(keys::listemizCountOf(1)), 12);
    EXPECT_FALSE(shown("List Control Panel"));
    EXPECT_TRUE(shown("Toast")) << "the save says it worked";
    EXPECT_EQ(object("Toast/Text").get<ui::Text>()->text, "Saved in slot 1: 12 notes");
    EXPECT_TRUE(object("Keep In Slot").get<ui::Button>()->interactable());
    // The earlier rows have to be deleted before the next melody is composed, or its notes would
    // be added after the twelve that are still there.
    tap("Select Game Mode/Back");
    clearRows();

    composeAndSave({7, 7, 1});
    keepInSlot(1);
    EXPECT_EQ(store().getInt(keys::listemizCountOf(1)), 3);
    // The key joins the slot and the note's index without a separator, so listemiz10 is note 0 of
    // slot 1 and listemiz12 is its note 2.
    EXPECT_EQ(store().getInt("listemiz10"), 12);
    EXPECT_EQ(store().getInt("listemiz12"), 1);
    // These are the semitones of the first melody: buttons 1 to 7 store 1, 3, 5, 6, 8, 10 and 12.
    // The shorter save overwrites indices 0 to 2 only, so 3 to 11 keep their old values and the
    // count alone marks where the melody ends.
    const std::int32_t old[] = {1, 3, 5, 6, 8, 10, 12, 1, 3, 5, 6, 8};
    for (int i = 3; i < 12; ++i) EXPECT_EQ(store().getInt(keys::listemizNote(1, i)), old[i]) << "note " << i;

    tap("Select Game Mode/Back");
    // The melody in memory is cleared first, so the notes compared below can only have come from
    // the store.
    NotesMenuSpawnControls::createUserNota.clear();
    loadSlot(1);
    EXPECT_EQ(melody(), (std::vector<std::int32_t>{12, 12, 1}));
    EXPECT_TRUE(shown("Select Game Mode"));
}

TEST_F(MelodyLists, SlotTwoHoldsDoMiSiUnderItsOwnKeys) {
    openMenu();
    composeAndSave({1, 3, 7});
    keepInSlot(2);
    EXPECT_EQ(store().getInt("listemiz20"), 1);
    EXPECT_EQ(store().getInt("listemiz21"), 5);
    EXPECT_EQ(store().getInt("listemiz22"), 12);
    EXPECT_EQ(store().getInt("listemiz2Count"), 3);
    EXPECT_FALSE(store().hasKey(keys::listemizCount)) << "a slot save leaves the last record alone";
    tap("Select Game Mode/Back");
    tap("My Melodies Button");
    // Only a slot that holds a melody offers a load button. The button that opened the list is
    // disabled while the list is up and works again after a load.
    EXPECT_FALSE(shown("Load Slot 1"));
    EXPECT_TRUE(shown("Load Slot 2"));
    EXPECT_FALSE(shown("Load Slot 3"));
    EXPECT_FALSE(object("My Melodies Button").get<ui::Button>()->interactable());
    tap("Load Slot 2");
    EXPECT_EQ(melody(), (std::vector<std::int32_t>{1, 5, 12}));
    EXPECT_TRUE(object("My Melodies Button").get<ui::Button>()->interactable());
}

TEST_F(MelodyLists, AFreshInstallHasNothingToLoad) {
    openMenu();
    compose({});
    tap("My Melodies Button");
    for (int slot = 1; slot <= 3; ++slot) EXPECT_FALSE(shown("Load Slot " + std::to_string(slot)));
    tap("Last Played");
    // With no last record, the tap raises warning 5 and the game choice stays closed, so a game
    // can't be started from an empty load.
    EXPECT_EQ(WarningPanelController::warningId, 5);
    EXPECT_TRUE(shown("Warning Panel"));
    EXPECT_FALSE(shown("Select Game Mode"));
    EXPECT_TRUE(melody().empty());
}

TEST_F(MelodyLists, StartingAGameKeepsItsMelodyAsTheLastRecord) {
    // A count is placed in slot 1 beforehand, so a game start that wrote to the slot as well as to
    // the last record would be noticed.
    openMenu([](Prefs& p) { p.setInt(keys::listemizCountOf(1), 2); });
    composeAndSave({5, 6});
    start("Free Play");
    ASSERT_EQ(sceneIndex(), kFreeMelodyScene);
    EXPECT_EQ(store().getInt(keys::listemizCount), 2);
    EXPECT_EQ(store().getInt("sonKayit0"), 8);
    EXPECT_EQ(store().getInt("sonKayit1"), 10);
    EXPECT_EQ(store().getInt(keys::listemizCountOf(1)), 2) << "the slots are left alone";

    // The second half starts over with a store holding what the first half was seen to write:
    // buttons 5 and 6 as semitones 8 and 10.
    resetClassWide();
    openMenu([](Prefs& p) {
        p.setInt(keys::listemizCount, 2);
        p.setInt("sonKayit0", 8);
        p.setInt("sonKayit1", 10);
    });
    compose({});
    tap("My Melodies Button");
    tap("Last Played");
    EXPECT_EQ(melody(), (std::vector<std::int32_t>{8, 10}));
    EXPECT_TRUE(shown("Select Game Mode"));
}

// A damaged or edited store: the count says more (or less) than is there. Loading stays quick,
// says so once in the log and takes the notes that are really stored.
TEST_F(MelodyLists, ADamagedCountLoadsWhatIsThere) {
    // The zero in the third case is a stored rest, and the notes after it must still load, so
    // reading can't stop at the first 0. The negative count still yields both stored notes, and
    // only the case with nothing stored keeps the game choice closed.
    const struct {
        const char* what;
        bool lastRecord;
        int count;
        std::vector<std::int32_t> stored;
        bool opensGameMode;
    } cases[] = {
        {"slot 1 claiming 2^31 - 1 notes", false, INT_MAX, {1, 5, 12}, true},
        {"slot 1 with a negative count", false, -7, {3, 3}, true},
        {"last record claiming 2^31 - 1 notes", true, INT_MAX, {10, 0, 8, 12}, true},
        {"last record claiming 2^31 - 1 notes with none there", true, INT_MAX, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetClassWide();
        openMenu([&](Prefs& p) {
            p.setInt(c.lastRecord ? std::string(keys::listemizCount) : keys::listemizCountOf(1), c.count);
            for (std::size_t i = 0; i < c.stored.size(); ++i)
                p.setInt(c.lastRecord ? keys::sonKayit(int(i)) : keys::listemizNote(1, int(i)), c.stored[i]);
        });
        compose({});
        Log::Capture log;
        const auto began = std::chrono::steady_clock::now();
        if (c.lastRecord) {
            tap("My Melodies Button");
            tap("Last Played");
        } else {
            loadSlot(1);
        }
        // Trying each of the 2147483647 claimed notes would go far past this limit, so the load
        // has to stop where the stored notes end.
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
        EXPECT_EQ(melody(), c.stored);
        EXPECT_EQ(log.count(LogLevel::Error, "claims"), 1);
        EXPECT_EQ(shown("Select Game Mode"), c.opensGameMode);
        if (!c.opensGameMode) {
            EXPECT_EQ(WarningPanelController::warningId, 5);
        }
    }
}

TEST_F(MelodyLists, ACountWithinBoundsReadsMissingNotesAsRests) {
    openMenu([](Prefs& p) {
        // The count says 3 but only note 0 is stored. A count this small is taken at its word: the
        // two missing notes read as 0, which is a rest, and nothing is logged, unlike the damaged
        // counts above.
        p.setInt(keys::listemizCountOf(3), 3);
        p.setInt(keys::listemizNote(3, 0), 12);
    });
    compose({});
    Log::Capture log;
    loadSlot(3);
    EXPECT_EQ(melody(), (std::vector<std::int32_t>{12, 0, 0}));
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace tf::test
