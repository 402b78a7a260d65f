// A disk that fills up: the store gives the journal's space back and writes on; when nothing is left,
// the game plays on from memory, says so, and saves everything once space is back. The disk is a real
// one: a small tmpfs mounted for the test (tests run as root).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/store/prefs.h"
#include "support/prefs_test_support.h"
#include "support/songgame_test_support.h"

namespace tf {
namespace {

class PrefsFullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=1m,mode=0700") != 0)
            GTEST_SKIP() << "cannot mount a 1 MB tmpfs for the full-disk case (" << std::strerror(errno)
                         << "); it needs root and a system that allows mounts";
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) ::umount2(dir.path().c_str(), MNT_DETACH);
    }

    // Takes every free byte of the disk, in a file of its own.
    void fillTheDisk() {
        const int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        const std::string byte(1, 'x');
        while (::write(fd, byte.data(), 1) > 0) {
        }
        ::close(fd);
    }
    void freeTheDisk() { std::filesystem::remove(dir / "filler"); }

    // Leaves `bytes` of the disk free.
    void leaveFree(std::size_t bytes) {
        fillTheDisk();
        const auto size = std::filesystem::file_size(dir / "filler");
        std::filesystem::resize_file(dir / "filler", size > bytes ? size - bytes : 0);
    }

    static void bookHit(Prefs& prefs) {
        auto batch = prefs.batch();
        prefs.setInt("Skor", prefs.getInt("Skor") + 3);
        prefs.setInt("EnYuksekSkor", prefs.getInt("EnYuksekSkor") + 3);
    }

    test::PrefsTempDir dir;
    std::filesystem::path file = dir / "prefs.sqlite";

private:
    bool mounted_ = false;
};

TEST_F(PrefsFullDisk, ANearlyFullDiskKeepsEveryBookingByCuttingTheJournal) {
    // Far less room than the journal takes before it is folded on its own (about 4 MB).
    auto prefs = Prefs::open(file);
    ASSERT_TRUE(prefs->persistent());
    prefs->setInt("EnYuksekSkor", 1000);
    prefs->checkpoint();  // as the scene change before play does
    leaveFree(200 * 1024);

    constexpr int kHits = 3000;
    for (int i = 0; i < kHits; ++i) bookHit(*prefs);
    EXPECT_EQ(prefs->getInt("Skor"), 3 * kHits);
    EXPECT_FALSE(prefs->losingProgress());
    prefs.reset();
    auto reopened = Prefs::open(file);
    EXPECT_EQ(reopened->getInt("Skor"), 3 * kHits);
    EXPECT_EQ(reopened->getInt("EnYuksekSkor"), 1000 + 3 * kHits);
}

TEST_F(PrefsFullDisk, ANearlyFullDiskIsSaidOnceNotAtEveryCutOfTheJournal) {
    // So little room that the journal must be cut again every few hundred bookings.
    auto prefs = Prefs::open(file);
    ASSERT_TRUE(prefs->persistent());
    prefs->checkpoint();
    leaveFree(60 * 1024);

    Log::Capture log;
    constexpr int kHits = 6000;
    for (int i = 0; i < kHits; ++i) bookHit(*prefs);
    prefs->flush();
    EXPECT_EQ(log.count(LogLevel::Info, "nearly full"), 1) << "the state change, once";
    EXPECT_EQ(log.count(LogLevel::Info, "writing works again"), 0) << "writing never stopped";
    EXPECT_EQ(log.count(LogLevel::Error), 0) << "no write was refused for good";
    EXPECT_FALSE(prefs->losingProgress());
    prefs.reset();
    EXPECT_EQ(Prefs::open(file)->getInt("Skor"), 3 * kHits);
}

TEST_F(PrefsFullDisk, AFreshStoreOnATinyDiskFoldsBeforeTheJournalFillsIt) {
    // The whole disk is smaller than the journal grows before its usual first fold; full, it could
    // not fold any more, since the main file has to grow to take the pages.
    auto prefs = Prefs::open(file);
    ASSERT_TRUE(prefs->persistent());
    constexpr int kHits = 3000;
    for (int i = 0; i < kHits; ++i) {
        bookHit(*prefs);
        if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // play has pauses
    }
    EXPECT_FALSE(prefs->losingProgress());
    prefs.reset();
    EXPECT_EQ(Prefs::open(file)->getInt("Skor"), 3 * kHits);
}

TEST_F(PrefsFullDisk, AFullDiskKeepsPlayInMemoryAndSavesItAllOnceSpaceIsBack) {
    test::SongGame::chooseLikeTheSongMenu();
    Log::Capture log;
    test::SongGame game({.gold = 500, .prefsFile = file});
    ASSERT_TRUE(game.prefs().persistent());
    game.runner().step(2);
    EXPECT_FALSE(game.object("Store Notice").activeInHierarchy());

    fillTheDisk();
    int shown = 0;
    for (int i = 0; i < 12; ++i) {
        game.hitOneTile();
        const int onScreen = std::stoi(game.label("Score").text);
        EXPECT_GT(onScreen, shown) << "the score on screen went back or froze at hit " << i;
        shown = onScreen;
    }
    game.prefs().flush();  // the writer has met the full disk
    game.runner().step();
    EXPECT_TRUE(game.prefs().losingProgress());
    EXPECT_TRUE(game.object("Store Notice").activeInHierarchy()) << "the player is not told";
    EXPECT_EQ(game.gold(), 500 + game.runScore());
    EXPECT_EQ(log.count(LogLevel::Info, "writing works again"), 0) << "nothing was written";

    // Still full at a quiet moment: nothing changes, nothing is claimed.
    Time::setTimeScale(0);
    Time::setTimeScale(1);
    EXPECT_TRUE(game.prefs().losingProgress());
    EXPECT_EQ(log.count(LogLevel::Info, "writing works again"), 0);

    freeTheDisk();
    game.hitOneTile();
    const int earned = game.runScore();
    Time::setTimeScale(0);  // a pause: the quiet moment that finds the disk writable again
    game.runner().step();
    EXPECT_FALSE(game.prefs().losingProgress());
    EXPECT_FALSE(game.object("Store Notice").activeInHierarchy());
    EXPECT_EQ(log.count(LogLevel::Info, "writing works again"), 1);

    auto saved = Prefs::open(dir / "prefs.sqlite");
    EXPECT_EQ(saved->getInt(keys::Skor), earned);
    EXPECT_EQ(saved->getInt(keys::EnYuksekSkor), 500 + earned);
}

}  // namespace
}  // namespace tf
