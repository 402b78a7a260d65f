// How long one hit's booking takes on a file store. Not part of the normal run (timings depend on the
// machine); run it with
//   tilefall_tests --gtest_also_run_disabled_tests --gtest_filter='PrefsTiming.*'
// with the temp folder on the disk the game will use (TMPDIR picks it).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/store/prefs.h"
#include "support/prefs_test_support.h"

namespace tf {
namespace {

using Clock = std::chrono::steady_clock;

struct Timings {
    std::vector<double> micros;

    void print(const char* title) {
        std::sort(micros.begin(), micros.end());
        double sum = 0;
        for (double m : micros) sum += m;
        auto at = [&](double q) { return micros[std::size_t(q * double(micros.size() - 1))]; };
        const auto over1ms = std::count_if(micros.begin(), micros.end(), [](double m) { return m >= 1000; });
        std::printf(
            "%s: %zu runs, mean %.1f us, median %.1f us, p99 %.1f us, p99.9 %.1f us, max %.1f us, "
            "%ld at 1 ms or more\n",
            title, micros.size(), sum / double(micros.size()), at(0.5), at(0.99), at(0.999), micros.back(),
            long(over1ms));
    }
};

// One song-game hit: the run score and the gold, read and written back in one batch.
void bookHit(Prefs& prefs) {
    auto batch = prefs.batch();
    prefs.setInt("Skor", prefs.getInt("Skor") + 3);
    prefs.setInt("EnYuksekSkor", prefs.getInt("EnYuksekSkor") + 3);
}

// A store the size a player's store grows to: every unlock entry and three saved melodies.
std::unique_ptr<Prefs> openFilledStore(const test::PrefsTempDir& dir) {
    auto prefs = Prefs::open(dir / "prefs.sqlite");
    for (int i = 0; i < 40; ++i) prefs->setString("med" + std::to_string(i), "Kapali");
    for (int i = 0; i < 300; ++i) prefs->setInt("listemiz1" + std::to_string(i), i % 13);
    return prefs;
}

double journalMegabytes(const test::PrefsTempDir& dir) {
    std::error_code ec;
    return double(std::filesystem::file_size(dir / "prefs.sqlite-wal", ec)) / 1e6;
}

// Hits booked back to back, with no pause: harder than any real play, where hits come at most a
// few per frame.
TEST(PrefsTiming, DISABLED_BookingHitsBackToBack) {
    constexpr int kBatches = 20000;
    test::PrefsTempDir dir;
    auto prefs = openFilledStore(dir);
    ASSERT_TRUE(prefs->persistent());
    Timings hits;
    for (int i = 0; i < kBatches; ++i) {
        const auto start = Clock::now();
        bookHit(*prefs);
        hits.micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    hits.print("back to back: batch of 2 getInt + 2 setInt");
    std::printf("journal at the end: %.1f MB\n", journalMegabytes(dir));
    const auto start = Clock::now();
    prefs->checkpoint();
    std::printf("checkpoint() after them: %.1f us\n",
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    EXPECT_EQ(prefs->getInt("Skor"), 3 * kBatches);
}

// Hits a millisecond apart: a simulation running far faster than real time, where the journal can
// be folded between hits.
TEST(PrefsTiming, DISABLED_BookingHitsPaced) {
    constexpr int kBatches = 5000;
    test::PrefsTempDir dir;
    auto prefs = openFilledStore(dir);
    ASSERT_TRUE(prefs->persistent());
    Timings hits;
    for (int i = 0; i < kBatches; ++i) {
        const auto start = Clock::now();
        bookHit(*prefs);
        hits.micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    hits.print("1 ms apart: batch of 2 getInt + 2 setInt");
    std::printf("journal at the end: %.1f MB\n", journalMegabytes(dir));
}

}  // namespace
}  // namespace tf
