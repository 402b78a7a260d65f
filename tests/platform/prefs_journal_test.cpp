// The journal that every commit appends to must be folded back into the main file, or it grows for
// as long as the game writes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/store/prefs.h"
#include "support/prefs_test_support.h"
#include "support/songgame_test_support.h"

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
    std::uintmax_t journalBytes() const {
        prefs->flush();
        return std::filesystem::file_size(dir / "prefs.sqlite-wal");
    }

    test::PrefsTempDir dir;
    std::unique_ptr<Prefs> prefs = Prefs::open(dir / "prefs.sqlite");
};

TEST_F(PrefsJournal, StartsOverAfterACheckpoint) {
    bookHits(2000);
    const auto grown = journalBytes();
    prefs->checkpoint();
    // Far fewer bookings than before: how the writer happens to group commits under load can't
    // make them outgrow the first stretch, but a journal appended to would.
    bookHits(100);
    EXPECT_LE(journalBytes(), grown) << "the journal was not reused from its start";
    EXPECT_EQ(Prefs::open(dir / "prefs.sqlite")->getInt("Skor"), 2100);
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

// Between folds the journal sits in the system's cache, which a power cut empties. The store's worker
// syncs it to the disk: within two seconds of a booking, and at once at a quiet moment.
namespace tf {
namespace {

bool waitForSyncs(Prefs& prefs, std::uint64_t atLeast, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (prefs.syncStats().syncs < atLeast) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(PrefsPowerCut, BookingsReachTheDiskWithinTwoSeconds) {
    test::PrefsTempDir dir;
    auto prefs = Prefs::open(dir / "prefs.sqlite");
    const auto before = prefs->syncStats().syncs;
    const auto booked = std::chrono::steady_clock::now();
    {
        auto batch = prefs->batch();
        prefs->setInt("Skor", 3);
        prefs->setInt("EnYuksekSkor", 3);
    }
    // Due two seconds after the booking. A busy machine only makes the sync later, so the upper
    // bound leaves it room while still telling a two-second checkpoint from a longer period.
    ASSERT_TRUE(waitForSyncs(*prefs, before + 1, 4.5)) << "the booking was not synced";
    const double after = std::chrono::duration<double>(std::chrono::steady_clock::now() - booked).count();
    EXPECT_LE(after, 4.0);
    EXPECT_GE(after, 1.5) << "synced long before it was due: every booking would pay for an fsync";
}

TEST(PrefsPowerCut, PausingTheSongGameSyncsAtOnce) {
    test::PrefsTempDir dir;
    test::SongGame::chooseLikeTheSongMenu();
    test::SongGame game({.prefsFile = dir / "prefs.sqlite"});
    game.hitOneTile();
    const auto before = game.prefs().syncStats().syncs;
    game.tap("Pause Button");
    // At once, not at the two-second checkpoint: allow a busy machine all the time before it.
    EXPECT_TRUE(waitForSyncs(game.prefs(), before + 1, 1.4)) << "pausing is a quiet moment";
}

}  // namespace
}  // namespace tf
