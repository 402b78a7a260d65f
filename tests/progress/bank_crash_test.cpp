// The bank books every amount to two keys in one store transaction: a game killed at any moment
// while hits are being booked never leaves one key written without the other.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/store/prefs.h"
#include "progress/keys.h"

namespace {

namespace fs = std::filesystem;

pid_t startAutoplay(const fs::path& dataDir, std::uint32_t seed) {
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string seedText = std::to_string(seed);
        const char* cache = std::getenv("TILEFALL_TEST_CACHE");
        const std::string cacheDir = cache ? cache : (dataDir / "cache").string();
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execl(TILEFALL_BINARY, TILEFALL_BINARY, "--headless", "--autoplay", "--no-render", "--seconds",
              "100000", "--accuracy", "1", "--seed", seedText.c_str(), "--data-dir", dataDir.c_str(),
              "--cache-dir", cacheDir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

TEST(BankCrash, SigkillWhileBookingHitsNeverSplitsABooking) {
    const fs::path root = fs::temp_directory_path() / ("tilefall-crash-" + std::to_string(getpid()));
    std::mt19937 rng(7);
    int roundsWithHits = 0;
    for (int round = 0; round < 5; ++round) {
        const fs::path dir = root / std::to_string(round);
        fs::create_directories(dir);
        const pid_t child = startAutoplay(dir, 11 + round);
        ASSERT_GT(child, 0);
        // Let the song game load and the bot book hits for a while, then kill it mid-stride.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500 + rng() % 2500));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended on its own before it was killed";

        auto store = tf::Prefs::open(dir / "prefs.sqlite");
        ASSERT_TRUE(store->persistent());
        // A fresh store started at 0 gold and 0 diamonds, and the bot never buys a continue, so
        // everything earned in the run is exactly what the run keys say.
        EXPECT_EQ(store->getInt(tf::keys::EnYuksekSkor), store->getInt(tf::keys::Skor)) << "round " << round;
        EXPECT_EQ(store->getInt(tf::keys::diaSkor), store->getInt(tf::keys::diaSkorEksiltme))
            << "round " << round;
        if (store->getInt(tf::keys::Skor) > 0) ++roundsWithHits;
    }
    EXPECT_GE(roundsWithHits, 2) << "the bot should have booked hits before the kills";
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
