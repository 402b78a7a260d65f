// Melodies in and out of the melody maker: shared as a code with its QR code, typed back in;
// exported as a Standard MIDI File (checked with midicsv) and read back the same; a tune from
// abc2midi dropped on the window becomes an editable melody that the scored melody game plays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/tables.h"
#include "melody/melody_share_controller.h"
#include "melody/nota_olusturmali_menu_controller.h"
#include "melody/stored_melodies.h"
#include "midi/melody_code.h"
#include "midi/melody_midi.h"
#include "platform/store/prefs.h"
#include "progress/wrapped_text.h"
#include "support/melody_test_support.h"
#include "support/my_music_test_support.h"
#include "support/screenshot_support.h"

namespace tf::test {
namespace {

class MelodyInAndOut : public MelodyTest {
protected:
    OwnFolders folders;

    void importThroughThePanel(const std::string& codeOrPath) {
        tap("Import Melody Button");
        ASSERT_TRUE(shown("Import Melody Panel"));
        tap("Import Melody Panel/Code");
        runner().typeText(codeOrPath);
        runner().step();
        tap("Import Melody Panel/Import");
        runner().step();
    }
    std::string importMessage() { return object("Import Melody Panel/Message").get<WrappedText>()->text(); }
    // The melody the composer's rows stand for, as the save button would make it.
    std::vector<std::int32_t> rowsMelody() {
        std::vector<std::int32_t> out;
        for (GameObject* row : rows())
            out.push_back(NotesMenuSpawnControls::SemitoneNumber(row->get<NotaSecim>()->secilenNota));
        return out;
    }
};

TEST_F(MelodyInAndOut, AMelodySharedAsACodeComesBackNoteForNoteWhenTheCodeIsTypedIn) {
    openMenu();
    compose({1, 3, 5, 7, 6, 4, 2, 1});
    // A rest: a row with its note unticked.
    tap(kNoteButtons[5]);
    runner().tap(toggleOf(*rows().back(), "Sol"));
    runner().step();
    const std::vector<std::int32_t> written = {1, 5, 8, 12, 10, 6, 3, 1, 0};
    ASSERT_EQ(rowsMelody(), written);

    tap("Share Button");
    ASSERT_TRUE(shown("Share Panel"));
    const std::string code = object("Share Panel/Code").get<WrappedText>()->text();
    EXPECT_EQ(code.rfind("TF1-", 0), 0u) << code;
    EXPECT_LT(code.size(), 30u) << "short enough to type";
    ui::Image& qr = *object("Share Panel/QR Code").get<ui::Image>();
    ASSERT_TRUE(qr.gameObject().activeInHierarchy());
    ASSERT_TRUE(qr.sprite && qr.sprite->image);
    tap("Share Panel/Export");
    const auto saved =
        std::vector<fs::directory_entry>(fs::directory_iterator(MelodyShareController::exportFolder()), {});
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(object("Share Panel/Export Message").get<WrappedText>()->text(),
              "Saved as " + saved[0].path().string());
    EXPECT_EQ(midi::melodyFromMidi(midi::readMidi(readFile(saved[0].path()))), written);
    EXPECT_EQ(object("Share Panel/Summary").get<ui::Text>()->text,
              "9 notes on " + melody_scene::displayName(melody_scene::instruments()[0].name));

    // Another day, another player: the code typed (in lower case, without dashes) gives the rows back.
    std::string typed;
    for (char c : code)
        if (c != '-') typed += char(std::tolower(static_cast<unsigned char>(c)));
    resetClassWide();
    openMenu();
    tap("Instrument 0");
    tap(kNoteButtons[2]);  // whatever was there goes
    importThroughThePanel(typed);
    EXPECT_FALSE(shown("Import Melody Panel"));
    EXPECT_EQ(rowsMelody(), written);
    EXPECT_EQ(rowLabels().back(), "9.");
    EXPECT_EQ(melody_store::read(store(), 0), written) << "kept as the last melody";
    tap("Save Button");
    EXPECT_EQ(melody(), written);
}

TEST_F(MelodyInAndOut, ADamagedCodeIsRefusedWithAClearMessage) {
    const std::string good = midi::melodyCode({1, 3, 5, 6, 8});
    std::string typo = good;
    typo[6] = typo[6] == 'A' ? 'B' : 'A';
    struct Case {
        std::string code;
        const char* message;
    };
    const std::vector<Case> cases = {
        {typo, "The code is damaged: check it for a typo"},
        {good.substr(0, good.size() - 2), "The code is damaged: check it for a typo"},
        {"TF2-ABCD-EFGH", "This code was made by a newer Tilefall (version 2)"},
        {"hello there", "This is not a melody code: a code starts with TF1-"},
        {"TF1-AB!D", "The code holds '!', which no code has"},
        {"   ", "Type or paste a melody code first"},
    };
    openMenu();
    tap("Instrument 0");
    compose({4});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        importThroughThePanel(c.code);
        EXPECT_TRUE(shown("Import Melody Panel"));
        EXPECT_EQ(importMessage(), c.message);
        EXPECT_EQ(rowsMelody(), std::vector<std::int32_t>{6}) << "the composer keeps its rows";
        EXPECT_FALSE(store().hasKey(keys::listemizCount));
        object("Import Melody Panel/Code").get<ui::InputField>()->setText("");
        tap("Import Melody Panel/Close");
    }
}

TEST_F(MelodyInAndOut, AnExportedMelodyIsOneMidiTrackThatReadsBackAsTheSameMelody) {
    TF_NEED_TOOL("midicsv", "midicsv");
    const std::vector<int> kept = {0, 1, 0, 0, 12, 5, 6, 0};  // rests first, between and last
    {
        auto store = Prefs::open(folders.data() / "prefs.sqlite");
        melody_store::write(*store, 2, kept);
    }
    const fs::path mid = folders.file("kept.mid");
    const auto r = tilefall("--export-melody 2 '" + mid.string() + "' --instrument 2", folders.data());
    ASSERT_EQ(r.status, 0) << r.out;

    // What an independent reader sees: one track, the harp's program, a steady 120 a minute,
    // C4 and B4 and E4 and F4 in the second half of their beats.
    const std::string csv = midiToCsv(mid);
    EXPECT_NE(csv.find("0, 0, Header, 0, 1, 480"), std::string::npos) << csv;
    EXPECT_NE(csv.find("1, 0, Program_c, 0, " + std::to_string(content::instruments()[2].program)),
              std::string::npos)
        << csv;
    EXPECT_NE(csv.find("1, 0, Tempo, 500000"), std::string::npos);
    int tempos = 0, ons = 0;
    for (std::size_t at = 0; (at = csv.find("Tempo,", at)) != std::string::npos; ++at) ++tempos;
    for (std::size_t at = 0; (at = csv.find("Note_on_c", at)) != std::string::npos; ++at) ++ons;
    EXPECT_EQ(tempos, 1);
    EXPECT_EQ(ons, 4);
    for (const char* on : {"1, 720, Note_on_c, 0, 60, 100", "1, 2160, Note_on_c, 0, 71, 100",
                           "1, 2640, Note_on_c, 0, 64, 100", "1, 3120, Note_on_c, 0, 65, 100"})
        EXPECT_NE(csv.find(on), std::string::npos) << on << "\n" << csv;

    const auto code = tilefall("--melody-code 2", folders.data());
    EXPECT_EQ(code.out, midi::melodyCode(kept) + "\n");
    EXPECT_EQ(tilefall("--export-melody 3 '" + mid.string() + "'", folders.data()).out,
              "tilefall: melody slot 3 is empty\n");

    openMenu();
    tap("Instrument 0");
    importThroughThePanel(mid.string());
    EXPECT_EQ(rowsMelody(), std::vector<std::int32_t>(kept.begin(), kept.end()));
}

// On a fresh store the command line alone brings a melody in: a code into a slot, a MIDI file into
// another (its highest voice, as the composer's IMPORT reads it); both are then shared and exported
// like melodies made in the game. What cannot be read is refused and leaves the slot as it was.
TEST_F(MelodyInAndOut, TheCommandLineImportsACodeOrAMidiFileIntoASlotOfAFreshStore) {
    const std::vector<int> tune = {0, 1, 0, 0, 12, 5, 6, 0};
    const std::string code = midi::melodyCode(tune);
    const auto byCode = tilefall("--import-melody 1 " + code, folders.data());
    ASSERT_EQ(byCode.status, 0) << byCode.out;
    EXPECT_EQ(byCode.out, "imported a melody of 8 notes into melody slot 1\n");
    EXPECT_EQ(tilefall("--melody-code 1", folders.data()).out, code + "\n");

    const fs::path mid = folders.file("tune.mid");
    ASSERT_EQ(tilefall("--export-melody 1 '" + mid.string() + "'", folders.data()).status, 0);
    const auto byFile = tilefall("--import-melody 3 '" + mid.string() + "'", folders.data());
    ASSERT_EQ(byFile.status, 0) << byFile.out;
    EXPECT_EQ(tilefall("--melody-code 3", folders.data()).out, code + "\n");
    {
        auto store = Prefs::open(folders.data() / "prefs.sqlite");
        EXPECT_EQ(melody_store::read(*store, 3), tune);
        EXPECT_TRUE(melody_store::read(*store, 2).empty()) << "only the slots named were written";
    }

    struct Refused {
        std::string args;
        int status;
        std::string says;
    };
    const fs::path notMidi = folders.file("notes.mid");
    writeFile(notMidi, "not a MIDI file");
    for (const Refused& r :
         {Refused{"--import-melody 2 TF1-ABCD", 1, "tilefall: cannot import the code: "},
          Refused{"--import-melody 2 '" + notMidi.string() + "'", 1, "tilefall: cannot import notes.mid: "},
          Refused{"--import-melody 2 /nonexistent/tune.mid", 1, "tilefall: cannot import tune.mid"},
          Refused{"--import-melody 4 " + code, 2, "tilefall: --import-melody takes a melody slot, 1 to 3"}}) {
        const auto got = tilefall(r.args, folders.data());
        EXPECT_EQ(got.status, r.status) << r.args << ": " << got.out;
        EXPECT_EQ(got.out.rfind(r.says, 0), 0u) << r.args << ": " << got.out;
    }
    EXPECT_EQ(tilefall("--melody-code 2", folders.data()).out, "tilefall: melody slot 2 is empty\n");
}

TEST_F(MelodyInAndOut, ATuneDroppedOnTheWindowIsPlayedInTheScoredMelodyGame) {
    TF_NEED_TOOL("abc2midi", "abcmidi");
    const fs::path mid = abcToMidi(fixture("two_voices.abc"), folders.file("two voices.mid"));
    openMenu([](Prefs& p) { p.setInt(keys::EnYuksekSkor, 10); });
    tap("Instrument 0");
    runner().dropFile(mid.string());
    runner().step(2);
    // The top voice (over a held bass, the top note of a chord), F# folded to Fa, the three beats'
    // pause as three rests and the half beat left at the end as one.
    const std::vector<std::int32_t> tune = {5, 3, 5, 6, 8, 0, 0, 0, 10, 12, 1, 0};
    ASSERT_EQ(rowsMelody(), tune);
    EXPECT_FALSE(shown("Import Melody Panel"));

    tap("Save Button");
    ASSERT_TRUE(shown("Select Game Mode"));
    EXPECT_EQ(melody(), tune);
    start("Scored Game");
    ASSERT_EQ(sceneIndex(), kScoredMelodyScene);
    int before = gold();
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(pressNextTile(), nullptr);
        EXPECT_GT(gold(), before) << "note " << i << " pays";
        before = gold();
        runner().pointerUp();
        runner().step();
    }
}

TEST_F(MelodyInAndOut, AFileThatIsNoMidiIsRefusedByName) {
    const fs::path bad = folders.file("notes.mid");
    writeFile(bad, "Do Re Mi");
    openMenu();
    tap("Instrument 0");
    compose({1});
    importThroughThePanel(bad.string());
    EXPECT_EQ(importMessage(), "Cannot import notes.mid: this is not a MIDI file");
    EXPECT_EQ(rowsMelody(), std::vector<std::int32_t>{1});
}

TEST(MelodyShareScreenshot, TheSharePanelWithItsQrCode) {
    struct Shot : MelodyTest {
        void TestBody() override {}
        void take() {
            resetClassWide();
            withText_ = true;
            openMenu();
            compose({1, 1, 5, 5, 6, 6, 5, 4, 4, 3, 3, 2, 2, 1});
            tap("Share Button");
            runner().step(2);
            saveScreenshot(runner(), screenshotDir("melody"), "melody_share", 10000);
        }
    } shot;
    shot.take();
}

}  // namespace
}  // namespace tf::test
