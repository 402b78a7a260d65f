// The journal that every commit appends to must be folded back into the main file, or it grows for
// as long as the game writes.
#include <gtest/gtest.h>

#include "platform/prefs.h"
#include "prefs_test_support.h"

namespace tf {
namespace {

class PrefsJournal : public ::testing::Test {
protected:
    void bookHits(int count) {
        for (int i = 0; i < count; ++i) {
            auto batch = prefs->batch();
            prefs->setInt("Skor", prefs->getInt("Skor") + 1);
            prefs->setInt("EnYuksekSkor", prefs->getInt("EnYuksekSkor") + 1);
        }
    }
    std::uintmax_t journalBytes() const { return std::filesystem::file_size(dir / "prefs.sqlite-wal"); }

    test::PrefsTempDir dir;
    std::unique_ptr<Prefs> prefs = Prefs::open(dir / "prefs.sqlite");
};

TEST_F(PrefsJournal, StartsOverAfterACheckpoint) {
    bookHits(2000);
    const auto grown = journalBytes();
    prefs->checkpoint();
    bookHits(1500);
    EXPECT_LE(journalBytes(), grown) << "the journal was not reused from its start";
    EXPECT_EQ(Prefs::open(dir / "prefs.sqlite")->getInt("Skor"), 3500);
}

TEST_F(PrefsJournal, StaysBoundedWhenHitsNeverPause) {
    // One commit appends about 4 KiB; without folding, 20000 of them would take some 80 MB.
    bookHits(20000);
    EXPECT_LT(journalBytes(), 40'000'000u);
    EXPECT_EQ(Prefs::open(dir / "prefs.sqlite")->getInt("EnYuksekSkor"), 20000);
}

TEST_F(PrefsJournal, IsFoldedAndRemovedWhenTheStoreCloses) {
    bookHits(100);
    prefs.reset();
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.sqlite-wal"));
    EXPECT_EQ(Prefs::open(dir / "prefs.sqlite")->getInt("Skor"), 100);
}

}  // namespace
}  // namespace tf
