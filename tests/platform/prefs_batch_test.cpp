// Batches: a hit's booking reaches the file whole or not at all, nested batches commit with the
// outermost, and an exception undoes exactly the writes of the batch it leaves.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/store/prefs.h"
#include "support/prefs_test_support.h"

namespace tf {
namespace {

// Runs one store through plain, nested, moved and throwing batches, and compares two views of it:
// the live object, and a second store opened on the same file. The second view comes from
// readFile(), which flushes first because commits go through a writer. A batch ends when its guard
// object is destroyed, so the braces in each test decide when a commit or an undo happens. Members
// are built in the order declared, since the path needs the folder and the store needs the path,
// and are destroyed in reverse.
class PrefsBatch : public ::testing::Test {
protected:
    // What another process would read from the file once the writer has committed what it was given.
    std::unique_ptr<Prefs> readFile() {
        // Waits only for what has been handed to the writer. Called inside an open batch, it
        // leaves that batch's writes out of the file.
        prefs->flush();
        return Prefs::open(file);
    }

    test::PrefsTempDir dir;
    std::filesystem::path file = dir / "prefs.sqlite";
    std::unique_ptr<Prefs> prefs = Prefs::open(file);
};

TEST_F(PrefsBatch, WritesAreVisibleAtOnceButReachTheFileWhenTheOutermostEnds) {
    {
        auto outer = prefs->batch();
        prefs->setInt("Skor", 5);
        {
            auto inner = prefs->batch();
            prefs->setInt("EnYuksekSkor", 5);
            EXPECT_EQ(prefs->getInt("Skor"), 5);
            EXPECT_EQ(prefs->getInt("EnYuksekSkor"), 5);
        }
        // The inner batch has ended, yet its write stays visible in memory while the outer one is
        // still open.
        EXPECT_EQ(prefs->getInt("EnYuksekSkor"), 5);
        auto reader = readFile();
        EXPECT_FALSE(reader->hasKey("Skor"));
        EXPECT_FALSE(reader->hasKey("EnYuksekSkor")) << "an inner batch does not commit";
    }
    auto reader = readFile();
    EXPECT_EQ(reader->getInt("Skor"), 5);
    EXPECT_EQ(reader->getInt("EnYuksekSkor"), 5);
}

TEST_F(PrefsBatch, WritesOutsideABatchReachTheFileAtOnce) {
    prefs->setInt("diaSkor", 9);
    prefs->setString("DisplayName", "Ada");
    auto reader = readFile();
    EXPECT_EQ(reader->getInt("diaSkor"), 9);
    EXPECT_EQ(reader->getString("DisplayName"), "Ada");
}

TEST_F(PrefsBatch, AThrowingBatchUndoesItsWritesInMemoryAndOnFile) {
    prefs->setInt("Skor", 10);
    prefs->setInt("EnYuksekSkor", 110);
    prefs->setString("med0", "Acik");
    try {
        auto batch = prefs->batch();
        prefs->setInt("Skor", 17);
        prefs->setInt("EnYuksekSkor", 117);
        // The batch covers three kinds of undo: an overwritten key returns to its old value (17
        // back to 10), a key first set here vanishes, and a deleted key comes back with its text.
        prefs->setInt("BestSkor", 17);
        prefs->deleteKey("med0");
        // Unwinding destroys the batch before the handler is entered, so the undo is over when the
        // checks begin.
        throw std::runtime_error("booking failed");
    } catch (const std::runtime_error&) {
    }
    auto onFile = readFile();
    for (Prefs* p : {prefs.get(), onFile.get()}) {
        EXPECT_EQ(p->getInt("Skor"), 10);
        EXPECT_EQ(p->getInt("EnYuksekSkor"), 110);
        EXPECT_FALSE(p->hasKey("BestSkor"));
        EXPECT_EQ(p->getString("med0"), "Acik");
    }

    // The store goes on working normally.
    {
        auto batch = prefs->batch();
        prefs->setInt("Skor", 12);
    }
    prefs->setInt("diaSkor", 1);
    auto reader = readFile();
    EXPECT_EQ(reader->getInt("Skor"), 12);
    EXPECT_EQ(reader->getInt("diaSkor"), 1);
}

TEST_F(PrefsBatch, AThrowingDeleteAllIsUndone) {
    prefs->setInt("EnYuksekSkor", 300);
    prefs->setString("menu1Ens0", "Yes");
    try {
        auto batch = prefs->batch();
        prefs->deleteAll();
        // Written after the wipe, so the undo has to remove this key as well as bring back the two
        // that were deleted.
        prefs->setInt("Skor", 1);
        throw std::runtime_error("reset failed");
    } catch (const std::runtime_error&) {
    }
    auto onFile = readFile();
    for (Prefs* p : {prefs.get(), onFile.get()}) {
        EXPECT_EQ(p->getInt("EnYuksekSkor"), 300);
        EXPECT_EQ(p->getString("menu1Ens0"), "Yes");
        EXPECT_FALSE(p->hasKey("Skor"));
    }
}

TEST_F(PrefsBatch, AnInnerBatchThatThrowsKeepsTheOuterBatchsWrites) {
    prefs->setInt("diaSkor", 1);
    {
        auto outer = prefs->batch();
        prefs->setInt("Skor", 3);
        try {
            auto inner = prefs->batch();
            // The outer batch already set this key to 3, so the undo must stop at 3 and not go
            // back to the key being absent.
            prefs->setInt("Skor", 4);
            prefs->setInt("diaSkor", 2);
            prefs->setInt("diaSkorEksiltme", 1);
            throw std::runtime_error("award failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(prefs->getInt("Skor"), 3);
        EXPECT_EQ(prefs->getInt("diaSkor"), 1);
        prefs->setInt("EnYuksekSkor", 3);
    }
    auto onFile = readFile();
    for (Prefs* p : {prefs.get(), onFile.get()}) {
        EXPECT_EQ(p->getInt("Skor"), 3);
        EXPECT_EQ(p->getInt("EnYuksekSkor"), 3);
        EXPECT_EQ(p->getInt("diaSkor"), 1);
        EXPECT_FALSE(p->hasKey("diaSkorEksiltme"));
    }
}

TEST_F(PrefsBatch, AnOuterBatchThatThrowsAlsoUndoesItsFinishedInnerBatches) {
    prefs->setInt("Skor", 1);
    try {
        auto outer = prefs->batch();
        {
            auto inner = prefs->batch();
            prefs->setInt("Skor", 2);
            prefs->setInt("EnYuksekSkor", 2);
        }
        // Skor goes 1, 2, 3. The undo must end at 1, the value from before the outer batch, not at
        // the 2 that the inner batch left.
        prefs->setInt("Skor", 3);  // a key the inner batch overwrote first
        throw std::runtime_error("scene failed");
    } catch (const std::runtime_error&) {
    }
    auto onFile = readFile();
    for (Prefs* p : {prefs.get(), onFile.get()}) {
        EXPECT_EQ(p->getInt("Skor"), 1);
        EXPECT_FALSE(p->hasKey("EnYuksekSkor"));
    }
}

TEST_F(PrefsBatch, AMovedBatchEndsOnce) {
    {
        auto first = prefs->batch();
        prefs->setInt("Skor", 1);
        // The batch stays open across the move, so the next write still belongs to it. Locals die
        // in reverse order: moved ends the batch, then first is destroyed and must do nothing.
        Prefs::Batch moved = std::move(first);
        prefs->setInt("EnYuksekSkor", 1);
    }
    // Had the moved-from batch ended too, it would have ended a batch that was not open.
    {
        auto next = prefs->batch();
        prefs->setInt("Skor", 2);
    }
    auto reader = readFile();
    EXPECT_EQ(reader->getInt("Skor"), 2);
    EXPECT_EQ(reader->getInt("EnYuksekSkor"), 1);
}

}  // namespace
}  // namespace tf
