// Opening a store whose file is damaged, or whose folder can't be written: the game must still start,
// keep the damaged bytes, and say what went wrong.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <random>

#include "platform/core/log.h"
#include "platform/store/prefs.h"
#include "support/prefs_test_support.h"

namespace tf {
namespace {

// Prepares store files that are damaged, misplaced or locked, opens them with Prefs::open and
// checks what is left on disk, in memory and in the log. Damage leads to a copy set aside under a
// new name and a fresh store in the old place, while a path that can't be used leads to a store
// that lives in memory only. The tables pair a name with a function that prepares the case, and
// each case runs in a temporary folder of its own. The log capture starts after the preparation,
// so it counts only messages from the open being tested.
constexpr const char* kStoreName = "prefs.sqlite";
// What follows this prefix varies, so the tests look copies up by it. A journal's copy adds "-wal"
// to the main copy's name and therefore sorts after it, which is why aside[0] is the main file.
constexpr const char* kAsidePrefix = "prefs.sqlite.damaged-";

std::string randomBytes(std::size_t size, unsigned seed) {
    // A fixed seed gives the same bytes on every run, so a failing case can be repeated.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& b : bytes) b = char(random());
    return bytes;
}

// A real store with enough values to fill many pages, folded whole into its main file.
std::string realStoreBytes(const test::PrefsTempDir& dir) {
    const auto file = dir / "source.sqlite";
    {
        auto prefs = Prefs::open(file);
        // One batch around the loop makes the 3000 writes a single commit.
        auto batch = prefs->batch();
        for (int i = 0; i < 3000; ++i)
            prefs->setString("med" + std::to_string(i), std::string(40, 'a' + i % 26));
    }
    // Read only after the store has closed, because closing folds the journal into the main file.
    // Read earlier, the bytes could lack rows that were still in the journal.
    std::string bytes = test::readFileBytes(file);
    std::filesystem::remove(file);
    return bytes;
}

// A sound database, but not laid out as a preference store.
std::string foreignDatabaseBytes(const test::PrefsTempDir& dir) {
    const auto file = dir / "foreign.sqlite";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // SQLite opens this file without complaint, so only a look at its tables can tell it from a
    // store.
    sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, data BLOB); INSERT INTO prefs VALUES ('Skor', x'01')",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::string bytes = test::readFileBytes(file);
    std::filesystem::remove(file);
    return bytes;
}

// Holds a function instead of ready bytes, because several cases must first build a real store in
// the folder they are given.
struct DamageCase {
    const char* name;
    std::function<std::string(const test::PrefsTempDir&)> bytes;
};

const DamageCase kDamageCases[] = {
    {"random bytes", [](const test::PrefsTempDir&) { return randomBytes(8192, 7); }},
    {"text file", [](const test::PrefsTempDir&) { return std::string("EnYuksekSkor=1500\ndiaSkor=20\n"); }},
    {"truncated database",
     [](const test::PrefsTempDir& dir) {
         std::string bytes = realStoreBytes(dir);
         // The file is a whole number of 4096-byte pages, so half of it is a multiple of 2048, and
         // 100 bytes more always puts the cut inside a page.
         return bytes.substr(0, bytes.size() / 2 + 100);
     }},
    {"truncated at a page boundary",
     [](const test::PrefsTempDir& dir) {
         std::string bytes = realStoreBytes(dir);
         // Keeps 12288 bytes, exactly three pages. No page is torn here; the damage is that the
         // pages the rest refers to are gone.
         return bytes.substr(0, 4096 * 3);
     }},
    {"one byte left of a store",
     [](const test::PrefsTempDir& dir) { return realStoreBytes(dir).substr(0, 1); }},
    {"a store cut short of its header",
     [](const test::PrefsTempDir& dir) { return realStoreBytes(dir).substr(0, 99); }},
    {"database of another layout", foreignDatabaseBytes},
    {"rows out of key order (a bit flipped in a key)",
     [](const test::PrefsTempDir& dir) {
         const auto file = dir / "source.sqlite";
         {
             auto prefs = Prefs::open(file);
             auto batch = prefs->batch();
             for (int i = 0; i < 10; ++i) prefs->setString("menu1Ens" + std::to_string(i), "Yes");
         }
         std::string bytes = test::readFileBytes(file);
         std::filesystem::remove(file);
         const auto at = bytes.find("menu1Ens5");
         EXPECT_NE(at, std::string::npos);
         // Index 4 is the '1' of the key. '1' is 0x31 and '!' is 0x21, so a single bit differs,
         // and every page keeps its size and structure.
         bytes[at + 4] = '!';  // "menu!Ens5" sorts before "menu1Ens0"
         return bytes;
     }},
    {"database with a scrambled page",
     [](const test::PrefsTempDir& dir) {
         std::string bytes = realStoreBytes(dir);
         const std::string noise = randomBytes(4096, 11);
         // Covers bytes 20480 to 24575, the sixth page. The header and the five pages before it
         // stay intact, so reading the start of the file does not reveal the damage.
         bytes.replace(4096 * 5, noise.size(), noise);
         return bytes;
     }},
};

class PrefsDamagedFile : public ::testing::Test {
protected:
    test::PrefsTempDir dir;
    std::filesystem::path file = dir / kStoreName;
};

TEST_F(PrefsDamagedFile, IsKeptAsideAndAFreshStoreStarts) {
    for (const DamageCase& c : kDamageCases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, or copies set aside by earlier cases would break the count
        // of exactly one below.
        test::PrefsTempDir caseDir;
        const auto caseFile = caseDir / kStoreName;
        const std::string damaged = c.bytes(caseDir);
        test::writeFileBytes(caseFile, damaged);

        Log::Capture log;
        auto prefs = Prefs::open(caseFile);
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        // Together with the line above: there is one error, and it is the one about damage.
        EXPECT_EQ(log.count(LogLevel::Error, "damaged"), 1);
        EXPECT_TRUE(prefs->persistent());
        // The fresh store can be written, so the damage is reported in the log and not as a
        // lasting problem of the store.
        EXPECT_TRUE(prefs->problem().empty());

        const auto aside = caseDir.namesStartingWith(kAsidePrefix);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(test::readFileBytes(caseDir / aside[0]) == damaged) << "the copy differs from the file";
        EXPECT_EQ(log.count(LogLevel::Error, aside[0]), 1) << "the log names where the file went";

        // Several cases still hold readable pages of a store with this key. Nothing is carried
        // over from them; the fresh store starts empty.
        EXPECT_FALSE(prefs->hasKey("med0"));
        prefs->setInt("EnYuksekSkor", 1500);
        prefs.reset();
        EXPECT_EQ(Prefs::open(caseFile)->getInt("EnYuksekSkor"), 1500);
    }
}

TEST_F(PrefsDamagedFile, ASecondDamageDoesNotOverwriteTheFirstCopy) {
    const std::string first = randomBytes(5000, 1);
    const std::string second = "not a database either";
    test::writeFileBytes(file, first);
    // The store is a temporary that closes at the end of this statement, so the file is free to be
    // overwritten by the next one.
    Prefs::open(file)->setInt("Skor", 3);
    test::writeFileBytes(file, second);
    // Opened only for its effect, which is to set the second file aside.
    Prefs::open(file);

    // Sorted by name, the first copy comes first: a later second, or the same second with "-2".
    const auto aside = dir.namesStartingWith(kAsidePrefix);
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_TRUE(test::readFileBytes(dir / aside[0]) == first);
    EXPECT_TRUE(test::readFileBytes(dir / aside[1]) == second);
}

TEST_F(PrefsDamagedFile, ItsJournalIsKeptAsideWithIt) {
    // A damaged main file next to a journal that still holds a committed change of it. Left in place,
    // SQLite would delete that journal when it creates the fresh store.
    std::string main = realStoreBytes(dir);
    test::writeFileBytes(file, main);
    std::string journal;
    {
        auto prefs = Prefs::open(file);
        prefs->setString("med5", "changed");
        // Puts the change in the journal before it is read. The store must also stay open for that
        // read, because closing folds the journal and removes it.
        prefs->flush();
        journal = test::readFileBytes(dir / "prefs.sqlite-wal");
        ASSERT_FALSE(journal.empty());
    }
    main.resize(main.size() / 2);
    // Closing the store has changed the main file and removed the journal, so both are put back by
    // hand from the bytes saved earlier.
    test::writeFileBytes(file, main);
    test::writeFileBytes(dir / "prefs.sqlite-wal", journal);

    Log::Capture log;
    auto prefs = Prefs::open(file);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(prefs->persistent());
    const auto aside = dir.namesStartingWith(kAsidePrefix);
    ASSERT_FALSE(aside.empty());
    EXPECT_TRUE(test::readFileBytes(dir / aside[0]) == main);
    // The journal's copy is named after the main file's copy, since SQLite finds a journal by
    // adding "-wal" to the database's name.
    EXPECT_TRUE(test::readFileBytes(dir / (aside[0] + "-wal")) == journal);

    // The change sat in the old journal. Seeing the key here would mean that journal had been
    // replayed into the fresh store.
    EXPECT_FALSE(prefs->hasKey("med5"));
    prefs->setInt("EnYuksekSkor", 9);
    prefs.reset();
    Log::Capture reopenLog;
    auto reopened = Prefs::open(file);
    // Nothing left beside the fresh file may make the next launch report damage again.
    EXPECT_EQ(reopenLog.count(LogLevel::Error), 0);
    EXPECT_EQ(reopened->getInt("EnYuksekSkor"), 9);
    EXPECT_FALSE(reopened->hasKey("med5"));
}

TEST_F(PrefsDamagedFile, AJournalThatStillFitsTheDamagedFileIsKeptAsFound) {
    // The journal holds valid changes of a file that is damaged elsewhere: closing the check's
    // connection must not fold them into the file, nor delete the journal, before both are set aside.
    std::string main = realStoreBytes(dir);
    test::writeFileBytes(file, main);
    std::string journal;
    {
        auto prefs = Prefs::open(file);
        prefs->setString("med5", "changed");
        prefs->flush();
        journal = test::readFileBytes(dir / "prefs.sqlite-wal");
        ASSERT_FALSE(journal.empty());
    }
    // A page far from the one the journal changes.
    main.replace(4096 * (main.size() / 4096 - 2), 4096, randomBytes(4096, 3));
    // In a file of 50 pages the noise covers index 48, the last page but one. Size and header are
    // unchanged, so the journal still fits this file.
    test::writeFileBytes(file, main);
    test::writeFileBytes(dir / "prefs.sqlite-wal", journal);

    Log::Capture log;
    auto prefs = Prefs::open(file);
    EXPECT_EQ(log.count(LogLevel::Error, "damaged"), 1);
    const auto aside = dir.namesStartingWith(kAsidePrefix);
    ASSERT_FALSE(aside.empty());
    // Compared byte for byte, because folding the journal would rewrite the page that holds med5.
    EXPECT_TRUE(test::readFileBytes(dir / aside[0]) == main) << "the damaged file was changed";
    ASSERT_TRUE(std::filesystem::exists(dir / (aside[0] + "-wal"))) << "the journal was deleted";
    EXPECT_TRUE(test::readFileBytes(dir / (aside[0] + "-wal")) == journal) << "the journal was changed";
}

TEST_F(PrefsDamagedFile, AnEmptyFileBesideAJournalIsDamageNotAFreshInstall) {
    // SQLite takes a zero-length file for a new database, so only the journal beside it shows that
    // there was progress to lose.
    for (const std::string& emptyMain : {std::string(), std::string(1, '\0')}) {
        SCOPED_TRACE(std::to_string(emptyMain.size()) + "-byte file");
        test::PrefsTempDir caseDir;
        const auto caseFile = caseDir / kStoreName;
        std::string journal;
        {
            auto prefs = Prefs::open(caseFile);
            prefs->setInt("EnYuksekSkor", 1526);
            prefs->flush();
            journal = test::readFileBytes(caseDir / "prefs.sqlite-wal");
            ASSERT_FALSE(journal.empty());
        }
        // From here on the value 1526 exists only in the saved journal.
        test::writeFileBytes(caseFile, emptyMain);
        test::writeFileBytes(caseDir / "prefs.sqlite-wal", journal);

        Log::Capture log;
        auto prefs = Prefs::open(caseFile);
        EXPECT_EQ(log.count(LogLevel::Error, "damaged"), 1);
        EXPECT_TRUE(prefs->persistent());
        const auto aside = caseDir.namesStartingWith(kAsidePrefix);
        // Not a count of one, since the journal's copy carries the same prefix.
        ASSERT_FALSE(aside.empty());
        EXPECT_TRUE(test::readFileBytes(caseDir / aside[0]) == emptyMain);
        EXPECT_TRUE(test::readFileBytes(caseDir / (aside[0] + "-wal")) == journal) << "the progress is gone";
    }
}

TEST_F(PrefsDamagedFile, AnEmptyFileAloneIsReusedAndTheLogSaysSo) {
    test::writeFileBytes(file, "");
    Log::Capture log;
    auto prefs = Prefs::open(file);
    EXPECT_TRUE(prefs->persistent());
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    // There are no bytes worth keeping, so this is a note in the log and not an error, and no copy
    // is made.
    EXPECT_EQ(log.count(LogLevel::Info, "empty file"), 1);
    EXPECT_TRUE(dir.namesStartingWith(kAsidePrefix).empty());
}

// The function also picks the path, since in these cases the place can be what is wrong and not
// the bytes.
struct UnwritableCase {
    const char* name;
    // Prepares the folder and returns the store path to open.
    std::function<std::filesystem::path(const test::PrefsTempDir&)> prepare;
};

std::vector<UnwritableCase> unwritableCases() {
    std::vector<UnwritableCase> cases = {
        {"parent is a regular file",
         [](const test::PrefsTempDir& dir) {
             test::writeFileBytes(dir / "plain", "x");
             return dir / "plain" / kStoreName;
         }},
        {"an ancestor is a regular file",
         [](const test::PrefsTempDir& dir) {
             test::writeFileBytes(dir / "plain", "x");
             // The folders in between don't exist and can't be created either, because "plain" at
             // their top is a file.
             return dir / "plain/tilefall/data" / kStoreName;
         }},
        {"no file name", [](const test::PrefsTempDir&) { return std::filesystem::path(); }},
        {"the store path is a folder",
         [](const test::PrefsTempDir& dir) {
             std::filesystem::create_directory(dir / kStoreName);
             return dir / kStoreName;
         }},
    };
    // Permissions do not stop root, so these only mean something for an ordinary user.
    if (geteuid() != 0) {
        cases.push_back({"read-only folder", [](const test::PrefsTempDir& dir) {
                             std::filesystem::create_directory(dir / "locked");
                             // Mode 0500 lets the folder be listed and entered, but nothing in it
                             // can be created, renamed or removed.
                             chmod((dir / "locked").c_str(), 0500);
                             return dir / "locked" / kStoreName;
                         }});
        cases.push_back({"read-only file", [](const test::PrefsTempDir& dir) {
                             // The temporary store closes at the end of the statement, before the
                             // file loses its write permission.
                             Prefs::open(dir / kStoreName)->setInt("Skor", 1);
                             chmod((dir / kStoreName).c_str(), 0400);
                             return dir / kStoreName;
                         }});
        cases.push_back({"writable file in a read-only folder", [](const test::PrefsTempDir& dir) {
                             // Making the "locked" folder is left to Prefs::open here, unlike in
                             // the cases around it.
                             Prefs::open(dir / "locked" / kStoreName)->setInt("Skor", 1);
                             // The file itself stays writable, but SQLite has to create its
                             // journal next to it, and the folder forbids that.
                             chmod((dir / "locked").c_str(), 0500);
                             return dir / "locked" / kStoreName;
                         }});
        cases.push_back({"damaged file in a read-only folder", [](const test::PrefsTempDir& dir) {
                             std::filesystem::create_directory(dir / "locked");
                             test::writeFileBytes(dir / "locked" / kStoreName, "not a database");
                             // Setting a file aside means renaming it, which this folder refuses,
                             // so the damaged bytes must stay where they are.
                             chmod((dir / "locked").c_str(), 0500);
                             return dir / "locked" / kStoreName;
                         }});
    }
    return cases;
}

TEST(PrefsUnwritableFolder, RunsInMemoryAndSaysWhy) {
    for (const UnwritableCase& c : unwritableCases()) {
        SCOPED_TRACE(c.name);
        test::PrefsTempDir dir;
        const auto file = c.prepare(dir);

        Log::Capture log;
        auto prefs = Prefs::open(file);
        EXPECT_FALSE(prefs->persistent());
        ASSERT_FALSE(prefs->problem().empty());
        // The log and problem() must give the same text, and only once.
        EXPECT_EQ(log.count(LogLevel::Error, prefs->problem()), 1) << prefs->problem();
        // Searches subfolders too, since some cases put the store in "locked" and not at the top.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
            EXPECT_FALSE(entry.path().filename().string().starts_with(kAsidePrefix)) << "nothing can move";

        prefs->setInt("EnYuksekSkor", 40);
        {
            // Batches have to work without a file as well: 40 written before this one plus 2
            // inside it gives the 42 expected below.
            auto batch = prefs->batch();
            prefs->setInt("Skor", prefs->getInt("Skor") + 2);
            prefs->setInt("EnYuksekSkor", prefs->getInt("EnYuksekSkor") + 2);
        }
        prefs->setString("DisplayName", "Ada");
        EXPECT_EQ(prefs->getInt("EnYuksekSkor"), 42);
        EXPECT_EQ(prefs->getString("DisplayName"), "Ada");
    }
}

// A file that reads well but that SQLite will never write: left in place, every launch would play
// from memory and nothing earned would ever be kept. It is damage: set aside as it was, and the
// fresh file starts with everything it held.
TEST(PrefsFileThatTakesNoWrites, IsSetAsideAndAFreshFileKeepsItsValues) {
    auto flipHeaderByte = [](unsigned char bit) {
        // The bit is captured by value, because the returned function runs long after this call
        // has ended.
        return [bit](const std::filesystem::path& file) {
            std::string bytes = test::readFileBytes(file);
            // A store that keeps a write-ahead journal has 2 in this byte. Flipping 0x04 gives 6,
            // 0x01 gives 3 and 0x80 gives 130, all above 2.
            bytes[18] = char(bytes[18] ^ bit);  // the write version: above 2, SQLite only reads
            test::writeFileBytes(file, bytes);
        };
    };
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path& file)> damage;
    } cases[] = {
        {"header byte 18, bit 2 flipped", flipHeaderByte(0x04)},
        {"header byte 18, bit 0 flipped", flipHeaderByte(0x01)},
        {"header byte 18, bit 7 flipped", flipHeaderByte(0x80)},
        {"a folder where the journal's index belongs",
         [](const std::filesystem::path& file) {
             // SQLite needs a file of this name to use the journal, and a folder in its place
             // prevents that while leaving the main file's bytes intact.
             std::filesystem::create_directory(file.string() + "-shm");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::PrefsTempDir dir;
        const auto file = dir / kStoreName;
        {
            // Closed at the end of this block, so both values are in the main file before it is
            // damaged.
            auto before = Prefs::open(file);
            before->setInt("EnYuksekSkor", 1526);
            before->setString("DisplayName", "Ada");
        }
        c.damage(file);
        // Read after the damage, because the copy has to match the file as the open finds it.
        const std::string damaged = test::readFileBytes(file);

        Log::Capture log;
        auto prefs = Prefs::open(file);
        EXPECT_TRUE(prefs->persistent()) << prefs->problem();
        EXPECT_FALSE(prefs->losingProgress());
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        EXPECT_EQ(log.count(LogLevel::Error, "damaged"), 1);
        // Unlike in the damage cases further up, the old file can still be read in full, so its
        // values move into the fresh one.
        EXPECT_EQ(prefs->getInt("EnYuksekSkor"), 1526);
        EXPECT_EQ(prefs->getString("DisplayName"), "Ada");
        const auto aside = dir.namesStartingWith(kAsidePrefix);
        ASSERT_FALSE(aside.empty());
        EXPECT_TRUE(test::readFileBytes(dir / aside[0]) == damaged) << "the copy differs from the file";
        // Only the main file and, in the folder case, the "-shm" entry may be set aside. No "-wal"
        // is expected, since the store was closed before the damage.
        for (const std::string& name : aside)
            EXPECT_TRUE(name == aside[0] || name == aside[0] + "-shm") << name;

        prefs->setInt("EnYuksekSkor", 1600);  // earned after the damage
        prefs.reset();
        Log::Capture again;
        auto reopened = Prefs::open(file);
        EXPECT_EQ(again.count(LogLevel::Error), 0) << "the next launch keeps what it earns";
        // 1600 and not 1526: the second launch reads the fresh file and does not fetch the old
        // values from the copy again.
        EXPECT_EQ(reopened->getInt("EnYuksekSkor"), 1600);
        EXPECT_EQ(reopened->getString("DisplayName"), "Ada");
    }
}

}  // namespace
}  // namespace tf
